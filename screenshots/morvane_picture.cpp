// Draws the morvane window after a by-criteria run on the laptops example to the PNG named by
// its one argument.
#include <filesystem>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "picture.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

int main(int argc, char** argv) {
    const auto picture = pictures::picture_path(argc, argv);
    if (!picture) return 2;
    QApplication application(argc, argv);
    morvane::apply_look(application, morvane::FontConfig{});
    // A copy, so the run's results stay out of the examples.
    const varnel_testing::TempDir dir("morvane_picture_");
    const std::string table = varnel_testing::copy_into(dir, EXAMPLES_DIR "/tables/laptops.txt");
    morvane::MainWindow window(morvane::FontConfig{},
                               [](QWidget*, const std::filesystem::path&, morvane::FileAnswer) {});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.load(table);
    QTest::mouseClick(varnel_testing::child<QPushButton>(window, "run"), Qt::LeftButton);

    const QWidget* results = varnel_testing::child<QWidget>(window, "results_panel");
    return pictures::save(
        window,
        [&window, results] {
            return window.state().last_output.has_value() && results->isVisible() &&
                   results->width() >= 320;
        },
        *picture);
}
