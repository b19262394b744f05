// Draws the pellora window with a locked pick in its first triangle to the PNG named by its
// one argument.
#include <filesystem>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/triangle_view.hpp"
#include "picture.hpp"

int main(int argc, char** argv) {
    const auto picture = pictures::picture_path(argc, argv);
    if (!picture) return 2;
    QApplication application(argc, argv);
    pellora::apply_style(application);
    QTemporaryDir base;
    pellora::MainWindow window(
        pellora::App(pellora::PathsConfig{}, {"Anna", "Bob", "Cara"}, base.path().toStdString()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    auto* view = window.findChild<pellora::TriangleView*>();
    const pellora::Triangle t = window.app().triangle();
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPoint(qRound(0.5f * t.a.x + 0.2f * t.b.x + 0.3f * t.c.x),
                             qRound(0.5f * t.a.y + 0.2f * t.b.y + 0.3f * t.c.y)));

    // The halos ease towards the pick before the picture is taken.
    return pictures::save(
        window, [&window] { return window.app().locked && window.app().halos_settled(); },
        *picture);
}
