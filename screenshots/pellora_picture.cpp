// Draws the pellora window of the shipped five-city example (examples/rovude.config) to the
// PNG named by its one argument: three picks saved and listed, a locked pick in the fourth
// triangle. Nothing is run and nothing is written into the examples.
#include <array>
#include <filesystem>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "pellora/app.hpp"
#include "pellora/gui/entries_panel.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/gui/triangle_view.hpp"
#include "pellora/startup.hpp"
#include "picture.hpp"

namespace {

// A point inside the current triangle with the given shares of its top, bottom-left and
// bottom-right corners.
QPoint point_with_shares(const pellora::App& app, float top, float left, float right) {
    const pellora::Triangle t = app.triangle();
    return {qRound(top * t.a.x + left * t.b.x + right * t.c.x),
            qRound(top * t.a.y + left * t.b.y + right * t.c.y)};
}

}  // namespace

int main(int argc, char** argv) {
    const auto picture = pictures::picture_path(argc, argv);
    if (!picture) return 2;
    // The example's rovude.config is found in the working directory, as when pellora is
    // started from examples/.
    std::filesystem::current_path(EXAMPLES_DIR);
    auto startup = pellora::start_up(std::nullopt);
    if (!startup) return 1;
    QApplication application(argc, argv);
    pellora::apply_style(application);
    pellora::MainWindow window(
        pellora::App(std::move(startup->paths), std::move(startup->names), startup->base_dir));
    // A fixed order of the triplets, so that the picture redraws the same.
    window.app().triplets =
        pellora::ShuffledTriplets(window.app().names.size(), {1, 2, 3, 4, 5, 6, 7, 8});
    window.refresh();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    auto* view = window.findChild<pellora::TriangleView*>();
    auto* next = window.findChild<QPushButton*>("next");
    constexpr std::array<std::array<float, 3>, 3> saved{
        {{0.6f, 0.3f, 0.1f}, {0.2f, 0.2f, 0.6f}, {0.1f, 0.7f, 0.2f}}};
    for (const auto& [top, left, right] : saved) {
        QTest::mouseClick(view, Qt::LeftButton, {},
                          point_with_shares(window.app(), top, left, right));
        QTest::mouseClick(next, Qt::LeftButton);
    }
    QTest::mouseClick(window.findChild<pellora::EntriesPanel*>()->header(), Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, point_with_shares(window.app(), 0.5f, 0.2f, 0.3f));

    // The halos ease towards the pick before the picture is taken.
    return pictures::save(
        window, [&window] { return window.app().locked && window.app().halos_settled(); },
        *picture);
}
