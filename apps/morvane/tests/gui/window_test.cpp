// The window driven as a user drives it: clicks, keys and typing through Qt Test.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "morvane/gui/table_grid.hpp"
#include "varnel_testing/contrast.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

using morvane::MainWindow;
using varnel_testing::child;
using varnel_testing::with_text;

namespace {

namespace fs = std::filesystem;

// What the stand-in dialog was asked and how to answer it.
struct Dialogs {
    std::vector<morvane::FileAnswer> answers;
    std::vector<fs::path> starts;
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    std::optional<varnel_testing::WorkingTempDir> dir_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<MainWindow> window_;
    std::string table_;

    QTableView* grid() { return child<QTableView>(*window_, "grid"); }

    // The grid cell at (row, column) of the model, as the user sees it.
    QModelIndex cell(int row, int column) { return grid()->model()->index(row, column); }
    QString text_at(int row, int column) { return cell(row, column).data().toString(); }

    void click_cell(int row, int column) {
        grid()->scrollTo(cell(row, column));
        const QRect rect = grid()->visualRect(cell(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The names along a header of the grid, as the user reads them.
    QStringList headers(Qt::Orientation orientation) {
        const auto* model = grid()->model();
        const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
        QStringList names;
        for (int section = 0; section < count; ++section) {
            names << model->headerData(section, orientation).toString();
        }
        return names;
    }

    QFont header_font(Qt::Orientation orientation, int section) {
        return grid()->model()->headerData(section, orientation, Qt::FontRole).value<QFont>();
    }

    void click_header(Qt::Orientation orientation, int section) {
        QHeaderView* header =
            orientation == Qt::Horizontal ? grid()->horizontalHeader() : grid()->verticalHeader();
        const int middle =
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        const QPoint at = orientation == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                        : QPoint(header->width() / 2, middle);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    bool shown(const char* name) { return child<QWidget>(*window_, name)->isVisible(); }

  private Q_SLOTS:
    void initTestCase() { morvane::apply_look(*qApp, morvane::FontConfig{}); }

    void init() {
        dir_.emplace("morvane_window_");
        table_ = varnel_testing::copy_into(*dir_, TEST_DATA_DIR "/scores.txt");
        dialogs_ = std::make_unique<Dialogs>();
        window_ = std::make_unique<MainWindow>(
            morvane::FontConfig{},
            [this](QWidget*, const fs::path& start, morvane::FileAnswer answer) {
                dialogs_->starts.push_back(start);
                dialogs_->answers.push_back(std::move(answer));
            });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        window_.reset();
        dir_.reset();
    }

    void startsEmptyWithItsTitleSizeAndControls() {
        QCOMPARE(window_->windowTitle(), QString("Table Analysis"));
        QCOMPARE(window_->size(), QSize(1200, 800));
        QVERIFY(shown("placeholder"));
        QCOMPARE(child<QLabel>(*window_, "placeholder")->text(),
                 QString("Open a table file to begin."));
        QVERIFY(!shown("grid"));
        QVERIFY(!shown("results_panel"));
        QVERIFY(!shown("file_name"));
        QVERIFY(!shown("reload"));
        QVERIFY(!shown("load_error"));
        QCOMPARE(child<QPushButton>(*window_, "open")->text(), QString("📂 Open…"));
        QCOMPARE(child<QPushButton>(*window_, "flow_norms")->text(), QString("📊 Flow norms…"));

        auto* run = child<QPushButton>(*window_, "run");
        QCOMPARE(run->text(), QString("▶  Run"));
        QCOMPARE(run->size(), QSize(110, 44));
        QVERIFY(!run->isEnabled());
        QVERIFY(shown("run_hint"));
        QCOMPARE(child<QLabel>(*window_, "run_hint")->text(), QString("open a file first"));
        QCOMPARE(child<QLabel>(*window_, "run_hint")->palette().color(QPalette::WindowText),
                 QColor(160, 160, 160));
        QVERIFY(child<QWidget>(*window_, "bottom_panel")->height() >= 170);

        QStringList radios;
        for (const auto* radio : window_->findChildren<QRadioButton*>()) radios << radio->text();
        QCOMPARE(radios, (QStringList{"By Criteria", "By Subjects", "Duality", "Self-Duality",
                                      "No sort", "Sort output", "Reverse sort"}));
        QVERIFY(with_text<QRadioButton>(*window_, "By Criteria")->isChecked());
        QVERIFY(with_text<QRadioButton>(*window_, "No sort")->isChecked());
        QStringList boxes;
        for (const auto* box : window_->findChildren<QCheckBox*>()) boxes << box->text();
        QCOMPARE(boxes, (QStringList{"Log input", "Initialization to ones", "Normalization",
                                     "Show results", "💾 Save results (.md)"}));
        auto* aggregation = child<QComboBox>(*window_, "aggregation");
        QCOMPARE(aggregation->currentText(), QString("none"));
        QCOMPARE(aggregation->count(), 3);
        QCOMPARE(aggregation->itemText(2), QString("average"));
        const std::tuple<const char*, const char*, int, const char*> fields[] = {
            {"base_text", "default", 50, "Base"},
            {"arcs_norm_text", "none", 50, "Arcs norm"},
            {"xrange_min_text", "lo", 44, "X range lo"},
            {"xrange_max_text", "hi", 44, "X range hi"},
        };
        // Each field's text is as wide as asked; its frame comes on top, the same for all.
        const int frame = child<QLineEdit>(*window_, "base_text")->width() - 50;
        QVERIFY(frame > 0);
        for (const auto& [name, hint, width, accessible] : fields) {
            QCOMPARE(child<QLineEdit>(*window_, name)->placeholderText(), QString(hint));
            QCOMPARE(child<QLineEdit>(*window_, name)->accessibleName(), QString(accessible));
            QCOMPARE(child<QLineEdit>(*window_, name)->width(), width + frame);
        }
    }

    void theBottomGroupsWrapInANarrowWindow() {
        const auto top_of = [this](const QWidget* widget) {
            return widget->mapTo(window_.get(), QPoint(0, 0)).y();
        };
        const QWidget* mode = with_text<QRadioButton>(*window_, "By Criteria");
        const QWidget* run = child<QPushButton>(*window_, "run");
        QVERIFY(top_of(run) < top_of(mode));
        // Side by side, the groups' titles stand on one line.
        QCOMPARE(top_of(with_text<QLabel>(*window_, "Solver mode")),
                 top_of(with_text<QLabel>(*window_, "Graph cosmetics")));
        window_->resize(500, 800);
        QVERIFY(QTest::qWaitFor([&] { return top_of(run) > top_of(mode); }));
        QVERIFY(run->mapTo(window_.get(), QPoint(run->width(), 0)).x() <= window_->width());
    }

    void uncheckedBoxesStandOutFromThePanel() {
        const QColor panel(13, 31, 31);
        const QString fault = varnel_testing::unticked_contrast_fault(
            *with_text<QCheckBox>(*window_, "Log input"), panel);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void onlyTheLastOpenDialogLoadsAndCancelChangesNothing() {
        auto* open = child<QPushButton>(*window_, "open");
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(dialogs_->answers.size(), std::size_t{2});
        QCOMPARE(dialogs_->starts.front(), fs::current_path());

        dialogs_->answers[0](fs::path(table_));
        QVERIFY(!window_->state().table_loaded());
        QVERIFY(shown("placeholder"));
        dialogs_->answers[1](std::nullopt);
        QVERIFY(!window_->state().table_loaded());

        QTest::mouseClick(open, Qt::LeftButton);
        dialogs_->answers[2](fs::path(table_));
        QVERIFY(shown("grid"));
        QCOMPARE(child<QLabel>(*window_, "file_name")->text(), QString("scores.txt"));
        QVERIFY(shown("reload"));
        QVERIFY(child<QPushButton>(*window_, "run")->isEnabled());
        QVERIFY(!shown("run_hint"));
        QCOMPARE(child<QLineEdit>(*window_, "xrange_min_text")->text(), QString("0"));
        QCOMPARE(child<QLineEdit>(*window_, "xrange_max_text")->text(), QString("10"));
    }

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
        click_cell(1, 2);
        QCOMPARE(window_->state().cell_included.at({"b", "z"}), false);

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
        click_header(Qt::Vertical, 3);
        QVERIFY(window_->state().subject_is_included("d"));
        QVERIFY(header_font(Qt::Vertical, 3).bold());

        click_cell(0, 1);
        QVERIFY(!window_->state().cell_is_included("a", "y"));
        grid()->setFocus();
        grid()->setCurrentIndex(cell(0, 1));
        QTest::keyClick(grid(), Qt::Key_Space);
        QVERIFY(window_->state().cell_is_included("a", "y"));
        QVERIFY(!cell(0, 1).data(Qt::FontRole).value<QFont>().strikeOut());
    }

    // What the user reads on the widget that has the keyboard focus: its accessible name,
    // else its text.
    static QString focused() {
        QWidget* widget = QApplication::focusWidget();
        if (widget == nullptr) return "nothing";
        if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
        return widget->objectName();
    }

    // The widgets that `key` focuses in turn, from "📂 Open…" until it is focused again.
    QStringList focus_round(Qt::Key key) {
        child<QPushButton>(*window_, "open")->setFocus(Qt::OtherFocusReason);
        QStringList stops{focused()};
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), key);
            if (focused() == "📂 Open…") return stops;
            stops << focused();
        }
        return stops << "no way back";
    }

    // Tab leads through the whole window in the panels' order, the grid's names and values
    // included, and back to "📂 Open…"; Shift+Tab the same way back.
    void tabLeadsThroughTheWholeWindow() {
        window_->load(table_);
        const QStringList order{"📂 Open…",
                                "🔄 Reload",
                                "Table",
                                "Criteria",
                                "Subjects",
                                "📊 Flow norms…",
                                "By Criteria",
                                "Base",
                                "Arcs norm",
                                "X range lo",
                                "X range hi",
                                "aggregation",
                                "Log input",
                                "No sort",
                                "Initialization to ones",
                                "Normalization",
                                "▶  Run",
                                "Show results",
                                "💾 Save results (.md)"};
        QCOMPARE(focus_round(Qt::Key_Tab), order);
        QStringList back{order.front()};
        for (auto stop = order.crbegin(); stop != order.crend() - 1; ++stop) back << *stop;
        QCOMPARE(focus_round(Qt::Key_Backtab), back);
    }

    // Space on a focused criterion, subject or value flips it; the arrow keys choose which.
    void spaceFlipsTheFocusedNameOrValue() {
        window_->load(table_);
        child<QPushButton>(*window_, "reload")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Table"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(cell(1, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!cell(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!window_->state().cell_is_included("b", "x"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Criteria"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(header_font(Qt::Horizontal, 1).strikeOut());
        QVERIFY(!header_font(Qt::Horizontal, 0).strikeOut());
        QVERIFY(!window_->state().criterion_is_included("y"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("Subjects"));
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
        QCOMPARE(text_at(0, 3), QString("0.0497"));
        QCOMPARE(text_at(2, 3), QString("0.8492"));
        QCOMPARE(cell(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(144, 238, 144));
        QCOMPARE(text_at(3, 3), QString("-"));
        // The criteria keep their input weights, not weighed by this method: in yellow.
        QCOMPARE(text_at(4, 0), QString("1.0000"));
        QCOMPARE(cell(4, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 255, 0));
        QCOMPARE(text_at(4, 1), QString("-"));
        // The "weight" labels are no buttons.
        click_header(Qt::Horizontal, 3);
        click_header(Qt::Vertical, 4);
        QCOMPARE(headers(Qt::Horizontal), (QStringList{"x", "y", "z", "weight"}));
        QVERIFY(!window_->state().subject_is_included("d"));
        QVERIFY(!window_->state().criterion_is_included("y"));

        // Sorted, the rows follow the weights, largest first; only the weighed subjects show.
        with_text<QRadioButton>(*window_, "Sort output")->click();
        QCOMPARE(headers(Qt::Vertical), (QStringList{"c", "b", "a", "weight"}));

        with_text<QCheckBox>(*window_, "Show results")->click();
        QVERIFY(!shown("results_panel"));
    }

    void aFailedRunShowsItsMessageInRed() {
        window_->load(table_);
        with_text<QRadioButton>(*window_, "Self-Duality")->click();
        QVERIFY(!shown("save_markdown"));
        QTest::mouseClick(child<QPushButton>(*window_, "run"), Qt::LeftButton);
        auto* error = child<QLabel>(*window_, "run_error");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(),
                 QString("Analysis error: Criteria names and subject names must be the same."));
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        with_text<QRadioButton>(*window_, "By Subjects")->click();
        QVERIFY(shown("save_markdown"));
    }

    // Whether `widget` shows whole: not cut by its parents, and inside the window.
    bool seen_whole(const QWidget& widget) {
        return widget.isVisible() && widget.visibleRegion() == QRegion(widget.rect()) &&
               window_->rect().contains(
                   QRect(widget.mapTo(window_.get(), QPoint(0, 0)), widget.size()));
    }

    // The run error shows whole under Run, its lines wrapped at the label's width, and Run
    // and the save box stay in view.
    void check_run_error_whole(const QString& message) {
        // The window lays itself out again once the event loop runs, before the user sees it.
        QCoreApplication::processEvents();
        auto* error = child<QLabel>(*window_, "run_error");
        QCOMPARE(error->text(), message);
        QVERIFY(seen_whole(*error));
        QCOMPARE(varnel_testing::room_lacking(*error), QString());
        QVERIFY(seen_whole(*child<QPushButton>(*window_, "run")));
        QVERIFY(seen_whole(*child<QCheckBox>(*window_, "save_markdown")));
    }

    // A criterion of one value whose long name is longer than a line, and a results file
    // that cannot be written (the system's reason at the end).
    void aLongRunErrorShowsWhole() {
        const QString criterion = "battery_life_in_hours_under_the_standard_video_playback_test";
        window_->load(dir_->write("phones.txt", ("[objects]\nsubjects = a, b;\ncriteria = price, " +
                                                 criterion + ";\n[data]\n1, 2;\n3, *;\n")
                                                    .toStdString()));
        QTest::mouseClick(child<QPushButton>(*window_, "run"), Qt::LeftButton);
        check_run_error_whole("Output init: Cant construct graph for criterion '" + criterion +
                              "' from les than two nodes");

        window_->load(table_);
        dir_->write("scores_output", "a file where the output folder would go");
        with_text<QCheckBox>(*window_, "💾 Save results (.md)")->click();
        QTest::mouseClick(child<QPushButton>(*window_, "run"), Qt::LeftButton);
        check_run_error_whole(
            "Analysis error: " + QString::fromStdString(dir_->file("scores_output")) +
            ": Not a directory (os error 20)");
    }

    // With the largest text sizes the settings file allows, and with 32 for all, the window
    // asks for no more room than the screen has: its panels scroll, and Run and the save box
    // are reached by scrolling to them.
    void largeTextsScrollInsteadOfGrowingTheWindow() {
        const float sizes[] = {static_cast<float>(morvane::kLargestTextSize), 32.0f};
        for (const float size : sizes) {
            const morvane::FontConfig fonts{size, size, size, size, size};
            morvane::apply_look(*qApp, fonts);
            MainWindow window(fonts, [](QWidget*, const fs::path&, morvane::FileAnswer) {});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.load(table_);
            QCoreApplication::processEvents();
            const QSize screen = window.screen()->availableGeometry().size();
            const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
            QVERIFY2(
                least.width() <= screen.width() && least.height() <= screen.height(),
                qPrintable(QString("%1: %2x%3").arg(size).arg(least.width()).arg(least.height())));
            QCOMPARE(window.size(), QSize(1200, 800));
            with_text<QCheckBox>(window, "💾 Save results (.md)")->click();
            for (const char* name : {"save_markdown", "run"}) {
                auto* widget = child<QWidget>(window, name);
                auto* panel = qobject_cast<QScrollArea*>(
                    child<QWidget>(window, "bottom_panel")->parentWidget()->parentWidget());
                QVERIFY(panel != nullptr);
                panel->ensureWidgetVisible(widget, 0, 0);
                QVERIFY2(widget->visibleRegion() == QRegion(widget->rect()), name);
                QVERIFY(window.rect().contains(
                    QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())));
            }
            QTest::mouseClick(child<QPushButton>(window, "run"), Qt::LeftButton);
            QCOMPARE(window.state().run_error, std::nullopt);
            QVERIFY(window.state().last_output.has_value());
        }
        morvane::apply_look(*qApp, morvane::FontConfig{});
    }

    void reloadAfterTheFileWasRemovedShowsTheReadError() {
        window_->load(table_);
        fs::remove(table_);
        QTest::mouseClick(child<QPushButton>(*window_, "reload"), Qt::LeftButton);
        auto* error = child<QTextEdit>(*window_, "load_error");
        QVERIFY(error->isVisible());
        QCOMPARE(error->toPlainText(), QString::fromStdString("Read error: [I/O ERROR] File: '" +
                                                              table_ + "' not found"));
        QCOMPARE(error->palette().color(QPalette::Text), QColor(255, 0, 0));
        QVERIFY(shown("placeholder"));
        QCOMPARE(child<QLabel>(*window_, "file_name")->text(), QString("scores.txt"));
        QVERIFY(!child<QPushButton>(*window_, "run")->isEnabled());
    }

    // The load error as the user sees it once the window has laid itself out: under the
    // buttons and across the whole top panel, which needs no scrolling for it, and every
    // character of it in view.
    void check_load_error_whole(const QString& message) {
        QCoreApplication::processEvents();
        auto* panel = child<QWidget>(*window_, "top_panel");
        auto* box = qobject_cast<QScrollArea*>(panel->parentWidget()->parentWidget());
        QVERIFY(box != nullptr);
        QVERIFY(!box->horizontalScrollBar()->isVisible());
        QVERIFY(!box->verticalScrollBar()->isVisible());
        QCOMPARE(panel->width(), box->viewport()->width());
        auto* error = child<QWidget>(*window_, "load_error");
        QCOMPARE(error->parentWidget(), panel);
        const QRect inside = panel->layout()->contentsRect();
        QCOMPARE(error->x(), inside.x());
        QCOMPARE(error->width(), inside.width());
        QVERIFY(error->y() > child<QWidget>(*window_, "open")->geometry().bottom());
        QVERIFY(seen_whole(*error));

        auto* text = qobject_cast<QTextEdit*>(error);
        QVERIFY(text != nullptr);
        QCOMPARE(text->toPlainText(), message);
        QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 0, 0));
        // Nothing lies beyond the view: no line is wider than it, and the lines end above
        // its bottom.
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(text->verticalScrollBar()->maximum(), 0);
        QVERIFY(text->document()->idealWidth() <= text->viewport()->width());
        QVERIFY(text->document()->size().height() <= text->viewport()->height());
        // Each character's place, from the caret before it, lies in the view.
        QTextCursor cursor(text->document());
        for (int at = 0; at < message.size(); ++at) {
            cursor.setPosition(at);
            const QRect caret = text->cursorRect(cursor);
            QVERIFY2(text->viewport()->rect().contains(caret.center()),
                     qPrintable(message.mid(at)));
        }
    }

    // Bad tables, chosen through the Open dialog in windows of 400 and 1200 wide: a message
    // whose name is one word longer than a line, and short ones that fit on one.
    void aLoadErrorTakesThePanelsWidthAndShowsWhole() {
        const QString name =
            "criteriaweightsFromBatteryLifeInHoursUnderTheStandardVideoPlaybackTest";
        QCOMPARE(name.size(), 70);
        const std::string long_name = "[objects]\nsubjects = a, b;\ncriteria = x, y;\n" +
                                      name.toStdString() + " = 2;\n[data]\n1, 2;\n3, 4;\n";
        const QString long_name_error = "Read error: Unknown subject/criteria name: '" + name +
                                        "'. May be you should uncomment [option] line in input "
                                        "data";
        const QString record_error =
            "Read error: Record 3 has 2 fields, but the first record has 3";
        const char* csv = ";x;y\na;1;2\nb;3\n";
        // `breaks_name`: the message holds the name, wider than a line, so that it breaks
        // inside. `one_line`: the message is narrower than a line, so that it stands on one.
        const struct {
            int width;
            const char* file;
            std::string text;
            QString error;
            bool breaks_name;
            bool one_line;
        } cases[] = {
            {400, "bad.csv", csv, record_error, false, false},
            {400, "long.txt", long_name, long_name_error, true, false},
            {400, "flownorm.txt",
             "[objects]\nsubjects = a, b;\ncriteria = x, y;\nflownorm = 2;\n[data]\n1, 2;\n3, "
             "4;\n",
             "Read error: Unknown subject/criteria name: 'flownorm'. May be you should uncomment "
             "[option] line in input data",
             false, false},
            {1200, "bad.csv", csv, record_error, false, true},
            {1200, "long.txt", long_name, long_name_error, false, false},
        };
        for (const auto& [width, file, text, error, breaks_name, one_line] : cases) {
            window_->resize(width, 800);
            QTest::mouseClick(child<QPushButton>(*window_, "open"), Qt::LeftButton);
            dialogs_->answers.back()(fs::path(dir_->write(file, text)));
            check_load_error_whole(error);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(window_->width(), width);
            const auto* shown = child<QWidget>(*window_, "load_error");
            const QFontMetrics metrics = shown->fontMetrics();
            if (breaks_name) QVERIFY(metrics.horizontalAdvance(name) > shown->width());
            if (one_line) {
                QVERIFY(metrics.horizontalAdvance(error) <= shown->width());
                QVERIFY(shown->height() < 2 * metrics.lineSpacing());
            }
        }
    }

    QWidget* open_flow_norms() {
        QTest::mouseClick(child<QPushButton>(*window_, "flow_norms"), Qt::LeftButton);
        auto* norms = child<QWidget>(*window_, "flow_norms_window");
        if (!QTest::qWaitForWindowExposed(norms)) qFatal("the Flow norms window did not show");
        return norms;
    }

    // The rows of a flow norms table as the user reads them: "name=norm".
    static QStringList rows_of(const QTableView& view) {
        QStringList rows;
        const auto* model = view.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data().toString() + "=" +
                        model->index(row, 1).data().toString();
        }
        return rows;
    }

    // Whether every cell of `view` lies whole inside its visible width.
    static bool whole_rows_fit(const QTableView& view) {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            const QRect norm = view.visualRect(view.model()->index(row, 1));
            if (norm.left() < 0 || norm.right() >= view.viewport()->width()) return false;
        }
        return true;
    }

    // A table "t.txt" of the given subjects on the criteria x and y.
    std::string table_of(const QStringList& subjects) {
        QString text =
            "[objects]\nsubjects = " + subjects.join(", ") + ";\ncriteria = x, y;\n[data]\n";
        for (int row = 0; row < subjects.size(); ++row) {
            text += QString("%1, %2;\n").arg(row).arg(row + 1);
        }
        return dir_->write("t.txt", text.toStdString());
    }

    void flowNormsWindowOpensEditsAndCloses() {
        window_->load(table_);
        QWidget* norms = open_flow_norms();
        QCOMPARE(norms->windowTitle(), QString("Flow norms"));
        QVERIFY(!(norms->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(window_->state().flow_norms_open);

        auto* criteria = child<QTableView>(*norms, "criteria_flow_norms");
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        // The file gives x and z a norm of 7; a name without one shows the hint "none".
        QCOMPARE(rows_of(*criteria), (QStringList{"x=7", "y=none", "z=7"}));
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", "b=none", "c=none", "d=none"}));
        QCOMPARE(criteria->model()->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 criteria->palette().color(QPalette::PlaceholderText));
        QCOMPARE(child<QLineEdit>(*norms, "flow_norm_text")->placeholderText(),
                 QString("overrides all"));

        // One click on b's norm edits it; every key typed is in the state at once.
        const QModelIndex b = subjects->model()->index(1, 1);
        QTest::mouseClick(subjects->viewport(), Qt::LeftButton, {},
                          subjects->visualRect(b).center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->placeholderText(), QString("none"));
        QCOMPARE(editor->accessibleName(), QString("b flow norm"));
        QTest::keyClicks(editor, "2.5");
        QCOMPARE(window_->state().subjects_flow_norm_texts.at("b"), std::string("2.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", "b=2.5", "c=none", "d=none"}));

        // Emptied, a norm shows the hint again and the state holds the empty text.
        QTest::mouseClick(criteria->viewport(), Qt::LeftButton, {},
                          criteria->visualRect(criteria->model()->index(0, 1)).center());
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("7"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(window_->state().criteria_flow_norm_texts.at("x"), std::string());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(rows_of(*criteria), (QStringList{"x=none", "y=none", "z=7"}));

        QTest::keyClicks(child<QLineEdit>(*norms, "flow_norm_text"), "3");
        QCOMPARE(window_->state().flow_norm_text, std::string("3"));

        QTest::mouseClick(child<QPushButton>(*norms, "close_flow_norms"), Qt::LeftButton);
        QVERIFY(!norms->isVisible());
        QVERIFY(!window_->state().flow_norms_open);
    }

    void flowNormsWindowWidensToItsContent() {
        const QString long_name = "the_subject_with_a_name_much_longer_than_the_default_width";
        window_->load(table_of({"a", long_name, "c"}));
        QCOMPARE(window_->state().load_error, std::nullopt);
        QWidget* norms = open_flow_norms();
        QVERIFY(norms->width() > 200);
        QVERIFY(norms->width() <= norms->screen()->availableGeometry().width());
        for (const QString heading : {"Criteria flow norms:", "Subjects flow norms:"}) {
            const auto* label = with_text<QLabel>(*norms, heading);
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(heading));
        }
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        QCOMPARE(rows_of(*subjects), (QStringList{"a=none", long_name + "=none", "c=none"}));
        const QRect name = subjects->visualRect(subjects->model()->index(1, 0));
        QVERIFY(name.width() > subjects->fontMetrics().horizontalAdvance(long_name));
        QVERIFY(whole_rows_fit(*subjects));
        QVERIFY(!subjects->horizontalScrollBar()->isVisible());
        QVERIFY(!subjects->verticalScrollBar()->isVisible());
    }

    void flowNormsOfManyNamesScrollWithTheSameWidgets() {
        window_->load(table_);
        QWidget* norms = open_flow_norms();
        const auto widgets = norms->findChildren<QWidget*>().size();
        QTest::mouseClick(child<QPushButton>(*norms, "close_flow_norms"), Qt::LeftButton);

        QStringList many;
        for (int i = 1; i <= 2000; ++i) many << QString("s%1").arg(i);
        window_->load(table_of(many));
        QCOMPARE(window_->state().load_error, std::nullopt);
        norms = open_flow_norms();
        QCOMPARE(norms->findChildren<QWidget*>().size(), widgets);
        QVERIFY(norms->screen()->availableGeometry().contains(norms->frameGeometry()));
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        QCOMPARE(subjects->model()->rowCount(), 2000);
        QVERIFY(subjects->verticalScrollBar()->isVisible());
        QVERIFY(!subjects->horizontalScrollBar()->isVisible());
        QVERIFY(with_text<QPushButton>(*norms, "Close")->isVisible());
        // The last name scrolls into view, whole.
        const QModelIndex last = subjects->model()->index(1999, 1);
        subjects->scrollTo(last);
        QVERIFY(subjects->viewport()->rect().contains(subjects->visualRect(last)));
        QCOMPARE(subjects->model()->index(1999, 0).data().toString(), QString("s2000"));
        QVERIFY(whole_rows_fit(*subjects));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
