// The main window driven as a user drives it: its panels and controls, opening and reloading
// a table, the keyboard's way through the window, and the errors of a load or a run.
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "scores_window.hpp"
#include "varnel_testing/contrast.hpp"
#include "varnel_testing/widgets.hpp"

using morvane::MainWindow;
using varnel_testing::child;
using varnel_testing::with_text;

namespace fs = std::filesystem;

class WindowTest : public QObject, public morvane::ScoresWindow {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { morvane::apply_look(*qApp, morvane::FontConfig{}); }

    void init() { open(); }

    void cleanup() { close(); }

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
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
