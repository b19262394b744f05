// The table grid of the main window driven as a user drives it: the table's names and
// values, the exclusions a click or Space flips, and the weights a run adds.
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "scores_window.hpp"
#include "varnel_testing/widgets.hpp"

using varnel_testing::child;
using varnel_testing::with_text;

namespace fs = std::filesystem;

// TableGridTest takes its fixture from ScoresWindow, so init gives each slot a fresh working
// folder holding a copy of scores.txt in table_ and a shown, unloaded window, and cleanup destroys
// the window before its folder; every slot therefore calls load(table_) itself.
class TableGridTest : public QObject, public morvane::ScoresWindow {
    Q_OBJECT

  private:
    // Looked up on each call, so every helper reads the grid's current model, which gains a weight
    // row and column after a run.
    QTableView* grid() { return child<QTableView>(*window_, "grid"); }

    // The grid cell at (row, column) of the model, as the user sees it.
    QModelIndex cell(int row, int column) { return grid()->model()->index(row, column); }
    // Reads the display role as the cell shows it: (2, 2) is subject c under criterion z, shown
    // with two decimals as "13.00".
    QString text_at(int row, int column) { return cell(row, column).data().toString(); }

    // Clicks land where a user would click, in the middle of the cell's drawn rectangle.
    void click_cell(int row, int column) {
        // Scrolled to first so that visualRect gives a rectangle inside the viewport; a cell
        // outside it would give a point the click cannot reach.
        grid()->scrollTo(cell(row, column));
        const QRect rect = grid()->visualRect(cell(row, column));
        // Mouse events of an item view go to its viewport, and visualRect is already in viewport
        // coordinates, so the centre needs no mapping.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The names along a header of the grid, as the user reads them.
    QStringList headers(Qt::Orientation orientation) {
        // Reads the names from the model rather than the header widget, so after a run the list
        // ends with "weight".
        const auto* model = grid()->model();
        const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
        QStringList names;
        for (int section = 0; section < count; ++section) {
            names << model->headerData(section, orientation).toString();
        }
        return names;
    }

    // The header's font carries its state in these tests: bold when included, struck out when
    // excluded, italic for the "weight" label.
    QFont header_font(Qt::Orientation orientation, int section) {
        return grid()->model()->headerData(section, orientation, Qt::FontRole).value<QFont>();
    }

    void click_header(Qt::Orientation orientation, int section) {
        QHeaderView* header =
            orientation == Qt::Horizontal ? grid()->horizontalHeader() : grid()->verticalHeader();
        // sectionViewportPosition already takes off the header's scroll offset: a section drawn at
        // 60 with size 40 gives a middle of 80.
        const int middle =
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        // The other coordinate is half the header's thickness, so the click falls inside the
        // header whichever way it runs.
        const QPoint at = orientation == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                        : QPoint(header->width() / 2, middle);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

  private Q_SLOTS:
    // Applied once, before any window is built, so every window of this test uses the default
    // fonts.
    void initTestCase() { morvane::apply_look(*qApp, morvane::FontConfig{}); }

    void init() { open(); }

    void cleanup() { close(); }

    void gridShowsTheTableAndClicksFlipExclusions() {
        window_->load(table_);
        // The subjects a, b, c, d down the side, the criteria x, y, z across the top.
        QCOMPARE(grid()->model()->rowCount(), 4);
        QCOMPARE(grid()->model()->columnCount(), 3);
        QVERIFY(grid()->horizontalHeader()->isVisible());
        QVERIFY(grid()->verticalHeader()->isVisible());
        QCOMPARE(headers(Qt::Horizontal), (QStringList{"x", "y", "z"}));
        QCOMPARE(headers(Qt::Vertical), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(text_at(2, 2), QString("13.00"));
        QVERIFY(header_font(Qt::Horizontal, 0).bold());
        // The file excludes (b,z): red, struck through, and no button.
        QCOMPARE(text_at(1, 2), QString("10.00"));
        QVERIFY(cell(1, 2).data(Qt::FontRole).value<QFont>().strikeOut());
        QCOMPARE(cell(1, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        // The file's own exclusion has no button: clicking (b,z) leaves it excluded.
        click_cell(1, 2);
        QCOMPARE(window_->state().cell_included.at({"b", "z"}), false);

        // A click on d's row name excludes the whole subject, so its row's cells are struck out as
        // well as its name.
        click_header(Qt::Vertical, 3);
        QVERIFY(!window_->state().subject_is_included("d"));
        const QFont d_font = header_font(Qt::Vertical, 3);
        QVERIFY(d_font.strikeOut());
        QVERIFY(!d_font.bold());
        QCOMPARE(grid()
                     ->model()
                     ->headerData(3, Qt::Vertical, Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(255, 0, 0));
        QVERIFY(cell(3, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        // A second click includes d again, and its name turns bold once more.
        click_header(Qt::Vertical, 3);
        QVERIFY(window_->state().subject_is_included("d"));
        QVERIFY(header_font(Qt::Vertical, 3).bold());

        // A click on the value (a,y) excludes that one cell; Space on the same cell must undo it
        // just as a click does.
        click_cell(0, 1);
        QVERIFY(!window_->state().cell_is_included("a", "y"));
        // Focus and a current index are both needed for Space to reach this cell rather than
        // another widget.
        grid()->setFocus();
        grid()->setCurrentIndex(cell(0, 1));
        QTest::keyClick(grid(), Qt::Key_Space);
        QVERIFY(window_->state().cell_is_included("a", "y"));
        QVERIFY(!cell(0, 1).data(Qt::FontRole).value<QFont>().strikeOut());
    }
    // Space on a focused criterion, subject or value flips it; the arrow keys choose which.
    void spaceFlipsTheFocusedNameOrValue() {
        window_->load(table_);
        // Starting from Reload, one Tab lands on the grid, which focused() reads by its accessible
        // name "Table".
        child<QPushButton>(*window_, "reload")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Table"));
        // Down moves from the first value (a,x) to (b,x), so only row 1 of column 0 is struck out
        // afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(cell(1, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!cell(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!window_->state().cell_is_included("b", "x"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Criteria"));
        // On the criteria names Right moves from x to y, and Space excludes y alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(header_font(Qt::Horizontal, 1).strikeOut());
        QVERIFY(!header_font(Qt::Horizontal, 0).strikeOut());
        QVERIFY(!window_->state().criterion_is_included("y"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Subjects"));
        // Two Downs on the subject names move from a to c.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(header_font(Qt::Vertical, 2).strikeOut());
        QCOMPARE(grid()
                     ->model()
                     ->headerData(2, Qt::Vertical, Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(255, 0, 0));
        QVERIFY(!window_->state().subject_is_included("c"));
        // End reaches the last name, and the focus stays there past it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(header_font(Qt::Vertical, 3).strikeOut());
        QVERIFY(!window_->state().subject_is_included("d"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(header_font(Qt::Vertical, 3).bold());
        QVERIFY(window_->state().subject_is_included("d"));
    }
    // With d and y excluded and saving ticked, a by-criteria run fills the results panel, the
    // report and the grid's weights.
    void runByCriteriaShowsWeightsAndTheReport() {
        window_->load(table_);
        click_header(Qt::Vertical, 3);
        click_header(Qt::Horizontal, 1);
        with_text<QCheckBox>(*window_, "💾 Save results (.md)")->click();
        QTest::mouseClick(child<QPushButton>(*window_, "run"), Qt::LeftButton);

        QVERIFY(!window_->state().run_error);
        QVERIFY(shown("results_panel"));
        QCOMPARE(child<QWidget>(*window_, "results_panel")->width(), 360);
        QVERIFY(with_text<QCheckBox>(*window_, "Show results")->isChecked());
        QCOMPARE(child<QLabel>(*window_, "results_heading")->text(),
                 QString("Results (by criteria)"));
        QCOMPARE(child<QLabel>(*window_, "flow_norm_shown")->text(), QString("x"));
        QCOMPARE(child<QLabel>(*window_, "criteria_normalized")->text(), QString("x"));
        // For scores.txt the results go to scores_output/scores.results.md in the table's folder.
        const fs::path saved = dir_->path() / "scores_output" / "scores.results.md";
        QCOMPARE(child<QLabel>(*window_, "saved_to")->text(),
                 QString::fromStdString("💾 Saved to: " + saved.string()));
        // d and y excluded: x (0, 1, 4 over a, b, c) and z (9, 13 over a, c) agree, and the
        // file's flow norm 7 scales both by 7/4: potentials -35/12, -14/12 and 49/12, shown
        // stretched onto the file's x range 0..10, and their weights 1.5 raised to each over
        // their sum.
        QCOMPARE(child<QPlainTextEdit>(*window_, "report")->toPlainText(),
                 QString("    idx     subj  potential   weights\n"
                         "    ---   ------  ---------   -------\n"
                         "      1        a     0.0000    0.0497\n"
                         "      2        b     2.5000    0.1011\n"
                         "      3        c    10.0000    0.8492\n"
                         "\n"
                         "  Excluded subjects: d\n"
                         "  Excluded criteria: y\n"
                         "  Excluded cells: (b,z)\n"
                         "\n"));

        // The run adds one weight column and one weight row: 3 columns become 4 and 4 rows become
        // 5.
        QCOMPARE(grid()->model()->columnCount(), 4);
        QCOMPARE(grid()->model()->rowCount(), 5);
        QCOMPARE(headers(Qt::Horizontal), (QStringList{"x", "y", "z", "weight"}));
        QCOMPARE(headers(Qt::Vertical), (QStringList{"a", "b", "c", "d", "weight"}));
        QCOMPARE(grid()
                     ->model()
                     ->headerData(3, Qt::Horizontal, Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(255, 255, 0));
        QVERIFY(header_font(Qt::Horizontal, 3).italic());
        QVERIFY(header_font(Qt::Vertical, 4).italic());
        // The subjects' weights match the report's, to four places; the excluded subject d shows
        // "-" (row 3).
        QCOMPARE(text_at(0, 3), QString("0.0497"));
        QCOMPARE(text_at(2, 3), QString("0.8492"));
        // Weighed subjects are shown in light green, unlike the input criteria weights in yellow
        // below.
        QCOMPARE(cell(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(144, 238, 144));
        QCOMPARE(text_at(3, 3), QString("-"));
        // The criteria keep their input weights, not weighed by this method: in yellow.
        QCOMPARE(text_at(4, 0), QString("1.0000"));
        QCOMPARE(cell(4, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 255, 0));
        // The excluded criterion y has no weight to show.
        QCOMPARE(text_at(4, 1), QString("-"));
        // The "weight" labels are no buttons.
        click_header(Qt::Horizontal, 3);
        click_header(Qt::Vertical, 4);
        // The names and exclusions are unchanged after those clicks.
        QCOMPARE(headers(Qt::Horizontal), (QStringList{"x", "y", "z", "weight"}));
        QVERIFY(!window_->state().subject_is_included("d"));
        QVERIFY(!window_->state().criterion_is_included("y"));

        // Sorted, the rows follow the weights, largest first; only the weighed subjects show.
        with_text<QRadioButton>(*window_, "Sort output")->click();
        // Largest first gives c (0.8492), b (0.1011), a (0.0497); d, which has no weight, drops
        // out and the weight row stays last.
        QCOMPARE(headers(Qt::Vertical), (QStringList{"c", "b", "a", "weight"}));

        // Unticking the box hides the results panel without running again.
        with_text<QCheckBox>(*window_, "Show results")->click();
        QVERIFY(!shown("results_panel"));
    }
};

// QTEST_MAIN builds the QApplication and runs each slot, with init before it and cleanup after it.
QTEST_MAIN(TableGridTest)
#include "table_grid_test.moc"
