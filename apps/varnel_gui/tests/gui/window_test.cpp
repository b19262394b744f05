// The window driven as a user drives it: typing, clicks and keys through Qt Test.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "varnel_gui/gui/choice_box.hpp"
#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/main_window.hpp"
#include "varnel_testing/contrast.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

using varnel_gui::MainWindow;
using varnel_gui::MyApp;
using varnel_testing::child;

namespace {

// How a label looked while the dialog was open.
struct LabelSight {
    QString text;
    // The width the layout gave the label; the browse test requires it to be at least text_width,
    // so no text is cut off.
    int width = 0;
    int text_width = 0;  // the font's advance of the whole text
    int right = 0;       // its right edge in the window
    // The window's width at the same moment, so that right can be checked to fall inside it.
    int window_width = 0;
};

// What the stand-in file dialog saw and what it answers.
struct DialogRecord {
    // What the dialog returns; nullopt acts as Cancel and leaves the typed path in place.
    std::optional<std::string> answer;
    // The number of times the window opened the dialog.
    int calls = 0;
    // The folder the window asked the dialog to start in.
    std::filesystem::path start;
    // These texts are taken only while the label is visible, so they stay empty if it was hidden
    // while the dialog was open.
    QString base_dir_label;
    QString data_input_dir_label;
    // One entry for each label that was visible each time the dialog was opened.
    std::vector<LabelSight> labels;
};

LabelSight sight_of(const QLabel& label, const QWidget& window) {
    // Maps the label's top-right corner (x equal to its width) into window coordinates to get its
    // right edge.
    return {label.text(), label.width(), label.fontMetrics().horizontalAdvance(label.text()),
            label.mapTo(&window, QPoint(label.width(), 0)).x(), window.width()};
}

// The texts of the output area, top to bottom.
QStringList output_texts(const QWidget& window) {
    QStringList texts;
    // Walks the output layout in order and keeps only the items that are QLabels; other items give
    // a null widget and are skipped.
    const QLayout* layout = child<QWidget>(window, "output")->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(layout->itemAt(i)->widget())) {
            texts << label->text();
        }
    }
    return texts;
}

// Converts run lines to a QStringList so they compare directly with output_texts.
QStringList texts_of(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) texts << QString::fromStdString(line);
    return texts;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    // Created in init and dropped in cleanup after the window, so each test gets its own
    // flow.config and cycle.dat.
    std::optional<varnel_testing::WorkingTempDir> dir_;
    // Held apart from the window so the dialog lambda can reach it through this, and tests can set
    // its answer before clicking Browse.
    std::unique_ptr<DialogRecord> dialog_;
    std::unique_ptr<MainWindow> window_;

    QLineEdit* field(const char* name) { return child<QLineEdit>(*window_, name); }
    QPushButton* run_button() { return child<QPushButton>(*window_, "run"); }
    // isVisible is false also when a parent is hidden, so this reads as "on screen".
    bool shown(const char* name) { return child<QWidget>(*window_, name)->isVisible(); }

    // Selects all and deletes before typing, so the field is replaced rather than extended; each
    // keystroke reaches the window's handlers as a user's would.
    void type(const char* name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

  private Q_SLOTS:
    // The look is applied once to the shared application before every test.
    void initTestCase() { varnel_gui::apply_look(*qApp); }

    void init() {
        dir_.emplace("varnel_gui_window_");
        dir_->write("flow.config", "");
        varnel_testing::copy_into(*dir_, TEST_DATA_DIR "/cycle.dat");
        dialog_ = std::make_unique<DialogRecord>();
        my::AppConfig config;
        // The browse test expects data_input_dir to be the temp folder's "data", so the resolved
        // paths follow the working folder.
        config.resolve_paths();
        window_ = std::make_unique<MainWindow>(
            MyApp("", config), [this](QWidget*, const std::filesystem::path& start) {
                ++dialog_->calls;
                dialog_->start = start;
                // The labels are read while the dialog is open, because the browse test shows
                // base_dir hidden again once it closes.
                const auto* base = child<QLabel>(*window_, "base_dir");
                const auto* data = child<QLabel>(*window_, "data_input_dir");
                if (base->isVisible()) dialog_->base_dir_label = base->text();
                if (data->isVisible()) dialog_->data_input_dir_label = data->text();
                for (const QLabel* label : {base, data}) {
                    if (label->isVisible()) dialog_->labels.push_back(sight_of(*label, *window_));
                }
                return dialog_->answer;
            });
        window_->show();
        // Waiting for exposure makes later checks of visibility and geometry meaningful.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        // The window goes first, so it no longer refers to the folder when that is removed.
        window_.reset();
        dir_.reset();
    }

    void windowHasItsTitleSizeAndNames() {
        QCOMPARE(window_->windowTitle(), QString("Varnel"));
        QCOMPARE(window_->size(), QSize(700, 600));
        QCOMPARE(run_button()->text(), QString("▶  Run"));
        QCOMPARE(child<QPushButton>(*window_, "browse")->text(), QString("📂 Browse"));
        const std::pair<const char*, const char*> names[] = {
            {"file_path", "Input file"},
            {"base_text", "Base"},
            {"norm_text", "Norm"},
            {"xrange_min_text", "Xrange min"},
            {"xrange_max_text", "Xrange max"},
        };
        for (const auto& [name, accessible] : names) {
            QCOMPARE(field(name)->accessibleName(), QString(accessible));
        }
        QCOMPARE(field("base_text")->placeholderText(), QString("1.5"));
        QCOMPARE(field("norm_text")->placeholderText(), QString("4.0"));
        QCOMPARE(child<QWidget>(*window_, "aggregation")->accessibleName(), QString("Aggregation"));
        QCOMPARE(child<QWidget>(*window_, "sort")->accessibleName(), QString("Sorting"));
        QStringList boxes;
        // The order compared is the order in which findChildren returns the boxes.
        for (const QCheckBox* box : window_->findChildren<QCheckBox*>()) boxes << box->text();
        QCOMPARE(boxes, (QStringList{"Flow analysis", "Show graph", "Draw graph", "Log input",
                                     "Save results"}));
    }

    void warningsAndRunFollowEveryKeystroke() {
        // Run starts disabled because the file path is empty.
        QVERIFY(!run_button()->isEnabled());
        type("file_path", "cycle.dat");
        QVERIFY(run_button()->isEnabled());

        type("base_text", "1");
        QVERIFY(shown("base_warning"));
        QCOMPARE(child<QLabel>(*window_, "base_warning")->text(), QString("⚠ must be > 1.0"));
        QCOMPARE(child<QLabel>(*window_, "base_warning")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        QVERIFY(!run_button()->isEnabled());
        // Appending to "1" gives "1.0001", which is above 1, so the warning goes away at once.
        QTest::keyClicks(field("base_text"), ".0001");
        QVERIFY(!shown("base_warning"));
        QVERIFY(run_button()->isEnabled());

        type("norm_text", "0");
        QVERIFY(shown("norm_warning"));
        QCOMPARE(child<QLabel>(*window_, "norm_warning")->text(), QString("⚠ must be > 0"));
        QVERIFY(!run_button()->isEnabled());
        QTest::keyClicks(field("norm_text"), ".1");
        QVERIFY(!shown("norm_warning"));

        // Min alone is not judged, so no warning appears yet.
        type("xrange_min_text", "3");
        QVERIFY(!shown("xrange_warning"));
        type("xrange_max_text", "3");
        QVERIFY(shown("xrange_warning"));
        QCOMPARE(child<QLabel>(*window_, "xrange_warning")->text(), QString("⚠ min must be < max"));
        QVERIFY(!run_button()->isEnabled());
        // Backspace leaves max empty, and a range with one end empty is not judged.
        QTest::keyClick(field("xrange_max_text"), Qt::Key_Backspace);
        QVERIFY(!shown("xrange_warning"));
        QVERIFY(run_button()->isEnabled());

        // Valid fields do not help once the file path is emptied.
        type("file_path", "");
        QVERIFY(!run_button()->isEnabled());
    }

    void runShowsTheLinesAndAFailureStandsAboveThem() {
        type("file_path", "cycle.dat");
        QTest::mouseClick(child<QCheckBox>(*window_, "flow_analysis"), Qt::LeftButton);
        QTest::mouseClick(run_button(), Qt::LeftButton);
        QVERIFY(!window_->app().last_error);
        QVERIFY(window_->app().flow_analysis);
        const QStringList lines = texts_of(window_->app().output_lines);
        QCOMPARE(output_texts(*window_), lines);
        // The first line is the project header, with its own leading newline.
        QCOMPARE(lines.first(),
                 QString("\n  -----------------------------------\n  Project: Cycle\n"
                         "  -----------------------------------"));
        QVERIFY(
            lines.contains("\n  ----------------------------\n    Inconsistency by cycles:\n"
                           "  ----------------------------"));
        const auto* first = child<QWidget>(*window_, "output")->findChild<QLabel*>();
        // Output lines use the monospace text style at 15 pixels.
        QCOMPARE(first->font().pixelSize(), 15);
        QCOMPARE(first->font().family(),
                 varnel_gui::text_style(varnel_gui::TextStyle::monospace).family());

        type("file_path", "gone.dat");
        QTest::mouseClick(run_button(), Qt::LeftButton);
        const QString error(
            "Improper input formatting: \"gone.dat\"\n  [Caused by] File not found: 'gone.dat'.");
        // The failure appears as one "error" label placed before the earlier lines, which are
        // kept.
        QCOMPARE(output_texts(*window_), QStringList{error} + lines);
        QCOMPARE(child<QLabel>(*window_, "error")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));

        type("file_path", "cycle.dat");
        QTest::mouseClick(run_button(), Qt::LeftButton);
        // A successful run removes the error label.
        QCOMPARE(output_texts(*window_), lines);
    }

    // A solve that cannot guarantee the printed decimals shows its message in red above the
    // last good lines; the window stays open.
    void aSolveFailureStandsAboveTheLastLinesInRed() {
        varnel_testing::copy_into(*dir_, TEST_DATA_DIR "/huge_flows.dat");
        // A good run first supplies the lines that the failure must leave standing.
        type("file_path", "cycle.dat");
        QTest::mouseClick(run_button(), Qt::LeftButton);
        const QStringList lines = texts_of(window_->app().output_lines);

        type("file_path", "huge_flows.dat");
        QTest::mouseClick(run_button(), Qt::LeftButton);
        QVERIFY(window_->isVisible());
        const QString error(
            "  [Error] Enable to solve by components Comp_1 of 'K': no solve method reached the "
            "precision of the printed potentials");
        // The solve failure uses the same error label above the last good lines as a missing file
        // does.
        QCOMPARE(output_texts(*window_), QStringList{error} + lines);
        QCOMPARE(child<QLabel>(*window_, "error")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
    }

    // A message longer than the area is wide wraps, a word longer than a line (a long file
    // name) widens the list, which then scrolls: the whole text can be read.
    void aLongErrorShowsWhole() {
        const QString name =
            "a_flow_file_whose_name_is_longer_than_the_output_area_of_the_"
            "window_is_wide_and_then_some_more_to_be_sure.dat";
        type("file_path", name);
        QTest::mouseClick(run_button(), Qt::LeftButton);
        // Lets the queued layout work run before the label is measured.
        QCoreApplication::processEvents();
        auto* error = child<QLabel>(*window_, "error");
        const QString text = "Improper input formatting: \"" + name +
                             "\"\n  [Caused by] File not found: '" + name + "'.";
        QCOMPARE(error->text(), text);
        // The check requires room_lacking to report nothing for the error label.
        QCOMPARE(varnel_testing::room_lacking(*error), QString());
        // Scrolled to the right, the end of its longest line comes into view.
        auto* area = child<QScrollArea>(*window_, "output_area");
        // QTRY polls, because the scroll bar only appears after the layout updates.
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        // Scrolled fully to the right, the label's visible part reaches its last pixel column.
        QCOMPARE(error->visibleRegion().boundingRect().right(), error->width() - 1);
    }

    void sortingShowsTheShortNameAndSortsTheRun() {
        auto* sort = child<varnel_gui::ChoiceBox>(*window_, "sort");
        QCOMPARE(sort->closed_text(), QString("Nosort"));
        sort->setFocus();
        // Two Up presses from Nosort reach "Max first", which lies two entries above it.
        QTest::keyClick(sort, Qt::Key_Up);
        QTest::keyClick(sort, Qt::Key_Up);
        QCOMPARE(sort->currentText(), QString("Max first"));
        QCOMPARE(sort->closed_text(), QString("Max"));
        // Choosing in the box sets the model's flags straight away, with no run needed.
        QVERIFY(window_->app().sort_output);
        QVERIFY(!window_->app().reverse_sort_output);

        type("file_path", "cycle.dat");
        QTest::mouseClick(run_button(), Qt::LeftButton);
        // Row 8 is the first node row; with Max it holds D, the largest potential.
        QCOMPARE(output_texts(*window_).at(8), QString("      4        D     2.5000    0.5394"));
    }

    void browseShowsTheFoldersAndTakesTheChosenFile() {
        type("file_path", "typed.dat");
        auto* browse = child<QPushButton>(*window_, "browse");
        // The answer is nullopt, so this first opening acts as a cancel.
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(dialog_->calls, 1);
        // The data folder does not exist and base_dir is empty, so the start path is empty.
        QCOMPARE(dialog_->start, std::filesystem::path());
        QCOMPARE(dialog_->base_dir_label, QString("base_dir: "));
        QCOMPARE(dialog_->data_input_dir_label,
                 QString::fromStdString("data_input_dir: " + (dir_->path() / "data").string()));
        QCOMPARE(field("file_path")->text(), QString("typed.dat"));
        // The folder labels are hidden again once the dialog has closed.
        QVERIFY(!shown("base_dir"));

        dialog_->answer = "/data/picked.dat";
        QTest::mouseClick(browse, Qt::LeftButton);
        // The chosen path replaces the text of both the field and the model.
        QCOMPARE(field("file_path")->text(), QString("/data/picked.dat"));
        QCOMPARE(window_->app().file_path, std::string("/data/picked.dat"));
    }

    void browseLabelsShowTheirWholeText() {
        auto* browse = child<QPushButton>(*window_, "browse");
        for (const int width : {700, 1400}) {
            window_->resize(width, 600);
            // QTRY waits for the window manager to apply the resize.
            QTRY_COMPARE(window_->width(), width);
            dialog_->labels.clear();
            QTest::mouseClick(browse, Qt::LeftButton);
            // Both folder labels must be visible during each opening.
            QCOMPARE(dialog_->labels.size(), std::size_t(2));
            for (const LabelSight& label : dialog_->labels) {
                QVERIFY2(label.width > 0 && label.width >= label.text_width,
                         qPrintable(QString("%1 at %2: %3 of %4 px")
                                        .arg(label.text)
                                        .arg(width)
                                        .arg(label.width)
                                        .arg(label.text_width)));
                QVERIFY(label.right <= label.window_width);
            }
            // Showing the labels must not make the window grow.
            QCOMPARE(window_->size(), QSize(width, 600));
        }
    }

    void untickedBoxesStandOutFromThePanel() {
        // The panel colour is the one each unticked box is measured against.
        const QColor panel(13, 31, 31);
        for (QCheckBox* box : window_->findChildren<QCheckBox*>()) {
            // An empty text means the box passes; otherwise the text says what failed.
            const QString fault = varnel_testing::unticked_contrast_fault(*box, panel);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot, with init before it and cleanup
// after it.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
