// Renders the window after a run with flow analysis to <build>/screenshots/varnel_gui.png, so
// the look can be checked by eye; the test itself only checks that the picture is written.
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/main_window.hpp"
#include "varnel_testing/screenshot.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

class ScreenshotTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void windowAfterAFlowAnalysisRun() {
        varnel_gui::apply_look(*qApp);
        const varnel_testing::WorkingTempDir dir("varnel_gui_screenshot_");
        dir.write("flow.config", "");
        varnel_testing::copy_into(dir, TEST_DATA_DIR "/cycle.dat");
        my::AppConfig config;
        config.resolve_paths();
        varnel_gui::MainWindow window(
            varnel_gui::MyApp(dir.path(), config),
            [](QWidget*, const std::filesystem::path&) { return std::optional<std::string>(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::keyClicks(varnel_testing::child<QLineEdit>(window, "file_path"), "cycle.dat");
        QTest::keyClicks(varnel_testing::child<QLineEdit>(window, "norm_text"), "4");
        QTest::keyClicks(varnel_testing::child<QLineEdit>(window, "xrange_min_text"), "0");
        QTest::keyClicks(varnel_testing::child<QLineEdit>(window, "xrange_max_text"), "10");
        QTest::mouseClick(varnel_testing::with_text<QCheckBox>(window, "Flow analysis"),
                          Qt::LeftButton);
        QTest::mouseClick(varnel_testing::child<QPushButton>(window, "run"), Qt::LeftButton);
        QVERIFY(window.app().flow_analysis);
        QVERIFY(!window.app().last_error);

        // New output labels are shown and laid out through queued events: let the event loop
        // settle them before the picture is taken.
        const QWidget* output = varnel_testing::child<QWidget>(window, "output");
        const QLabel* last = output->findChildren<QLabel*>().last();
        QVERIFY(QTest::qWaitFor([output, last] {
            return last->isVisible() && output->height() >= output->minimumSizeHint().height();
        }));

        QVERIFY(varnel_testing::write_screenshot(window, SCREENSHOT_DIR "/varnel_gui.png"));
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
