/*
 * Opens the styled window over three names in a temporary folder, clicks inside the triangle and
 * waits for the halos to settle. It then saves a PNG of the whole window under SCREENSHOT_DIR. The
 * test checks only that a non-empty file was written, not what it shows.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/triangle_view.hpp"

namespace pellora {

class ScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void triangleWithALockedPick() {
        apply_style(*qApp);
        QTemporaryDir base;
        App app(PathsConfig{}, {"Anna", "Bob", "Cara"}, base.path().toStdString());
        MainWindow window(std::move(app));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* view = window.findChild<TriangleView*>();
        const Triangle t = window.app().triangle();
        // The weights 0.5, 0.2 and 0.3 are all positive and sum to one, so the point lies strictly
        // inside the triangle, which the lock check after the click relies on.
        QTest::mouseClick(view, Qt::LeftButton, {},
                          QPoint(qRound(0.5f * t.a.x + 0.2f * t.b.x + 0.3f * t.c.x),
                                 qRound(0.5f * t.a.y + 0.2f * t.b.y + 0.3f * t.c.y)));
        QVERIFY(window.app().locked);
        // Let the halos ease towards the pick before the picture is taken.
        QTRY_VERIFY(window.app().halos_settled());

        QVERIFY(QDir().mkpath(SCREENSHOT_DIR));
        const QString path = QString(SCREENSHOT_DIR) + "/pellora_triangle.png";
        // Removing an earlier picture first means the size check below can only pass on this run's
        // save.
        QFile::remove(path);
        QVERIFY(window.grab().save(path, "PNG"));
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

}  // namespace pellora

QTEST_MAIN(pellora::ScreenshotTest)
#include "screenshot_test.moc"
