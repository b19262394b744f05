// The window on a laptop's screen of 1280 by 800 at the smallest and the largest text sizes
// the settings file accepts: what the user must reach stays on the screen.
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QtTest>

#include "morvane/config.hpp"
#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

using morvane::MainWindow;
using varnel_testing::child;

class ScreenTest : public QObject {
    Q_OBJECT

  private:
    std::optional<varnel_testing::TempDir> dir_;

    // Whether `widget` shows whole: not cut by its parents, and on the screen.
    static bool on_screen_whole(const QWidget& widget) {
        return widget.isVisible() && widget.visibleRegion() == QRegion(widget.rect()) &&
               widget.screen()->availableGeometry().contains(
                   QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
    }

  private Q_SLOTS:
    void init() { dir_.emplace("morvane_screen_"); }
    void cleanup() {
        dir_.reset();
        morvane::apply_look(*qApp, morvane::FontConfig{});
    }

    void theScreenIsALaptops() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
    }

    void flowNormsWindow_data() {
        QTest::addColumn<float>("size");
        QTest::newRow("smallest") << static_cast<float>(morvane::kSmallestTextSize);
        QTest::newRow("56") << 56.0f;
        QTest::newRow("largest") << static_cast<float>(morvane::kLargestTextSize);
    }

    // The Flow norms window stays within the screen and scrolls inside; its last norm scrolls
    // into view and its Close button is seen whole and closes it.
    void flowNormsWindow() {
        QFETCH(float, size);
        const morvane::FontConfig fonts{size, size, size, size, size};
        morvane::apply_look(*qApp, fonts);
        MainWindow window(fonts,
                          [](QWidget*, const std::filesystem::path&, morvane::FileAnswer) {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load(varnel_testing::copy_into(*dir_, TEST_DATA_DIR "/scores.txt"));
        QTest::mouseClick(child<QPushButton>(window, "flow_norms"), Qt::LeftButton);
        auto* norms = child<QWidget>(window, "flow_norms_window");
        QVERIFY(QTest::qWaitForWindowExposed(norms));
        QCoreApplication::processEvents();

        const QRect screen = norms->screen()->availableGeometry();
        QVERIFY2(screen.contains(norms->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4")
                                .arg(norms->frameGeometry().x())
                                .arg(norms->frameGeometry().y())
                                .arg(norms->frameGeometry().width())
                                .arg(norms->frameGeometry().height())));
        auto* subjects = child<QTableView>(*norms, "subjects_flow_norms");
        const QModelIndex last = subjects->model()->index(subjects->model()->rowCount() - 1, 1);
        // Scrolled to, by the table and by any panel around it, it shows whole.
        subjects->scrollTo(last);
        for (QWidget* up = subjects->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(subjects, 0, 0);
        }
        QCoreApplication::processEvents();
        QVERIFY((QRegion(subjects->visualRect(last)) - subjects->viewport()->visibleRegion())
                    .isEmpty());

        auto* close = child<QPushButton>(*norms, "close_flow_norms");
        QVERIFY(on_screen_whole(*close));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!norms->isVisible());
        QVERIFY(!window.state().flow_norms_open);
    }
};

int main(int argc, char** argv) {
    // Set before the application starts its platform: the offscreen screen of the given size.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_DATA_DIR "/screen_1280x800.json");
    QApplication application(argc, argv);
    ScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_test.moc"
