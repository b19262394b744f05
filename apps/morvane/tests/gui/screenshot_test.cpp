// Renders the window after a by-criteria run with the Flow norms window closed to
// <build>/screenshots/morvane.png, so the look can be checked by eye; the test itself only
// checks that the picture is written.
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "varnel_testing/screenshot.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

class ScreenshotTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void windowAfterARunByCriteria() {
        morvane::apply_look(*qApp, morvane::FontConfig{});
        const varnel_testing::TempDir dir("morvane_screenshot_");
        const std::string table = varnel_testing::copy_into(dir, TEST_DATA_DIR "/scores.txt");
        morvane::MainWindow window(morvane::FontConfig{}, [](QWidget*, const std::filesystem::path&,
                                                             morvane::FileAnswer) {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load(table);
        QTest::mouseClick(varnel_testing::child<QPushButton>(window, "run"), Qt::LeftButton);
        QVERIFY(window.state().last_output.has_value());

        // The side panel is shown and laid out through queued events.
        const QWidget* results = varnel_testing::child<QWidget>(window, "results_panel");
        QVERIFY(
            QTest::qWaitFor([results] { return results->isVisible() && results->width() >= 320; }));
        QTest::qWait(50);

        QVERIFY(varnel_testing::write_screenshot(window, SCREENSHOT_DIR "/morvane.png"));
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
