// Draws the varnel_gui window after a run with flow analysis on the cities example to the PNG
// named by its one argument.
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "picture.hpp"
#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/main_window.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/widgets.hpp"

using varnel_testing::child;

int main(int argc, char** argv) {
    const auto picture = pictures::picture_path(argc, argv);
    if (!picture) return 2;
    QApplication application(argc, argv);
    varnel_gui::apply_look(application);
    // The empty flow.config and the copy of cycles.dat go into this folder, and the file is later
    // typed by its bare name.
    const varnel_testing::WorkingTempDir dir("varnel_gui_picture_");
    dir.write("flow.config", "");
    varnel_testing::copy_into(dir, EXAMPLES_DIR "/data/cycles.dat");
    my::AppConfig config;
    config.resolve_paths();
    // Every call of the path callback answers with an empty optional.
    varnel_gui::MainWindow window(
        varnel_gui::MyApp(dir.path(), config),
        [](QWidget*, const std::filesystem::path&) { return std::optional<std::string>(); });
    window.show();
    // Exit status 1 when the window never shows, 2 for a bad command line, otherwise save's
    // result.
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    QTest::keyClicks(child<QLineEdit>(window, "file_path"), "cycles.dat");
    QTest::keyClicks(child<QLineEdit>(window, "xrange_min_text"), "0");
    QTest::keyClicks(child<QLineEdit>(window, "xrange_max_text"), "10");
    QTest::mouseClick(varnel_testing::with_text<QCheckBox>(window, "Flow analysis"),
                      Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "run"), Qt::LeftButton);

    const QWidget* output = child<QWidget>(window, "output");
    return pictures::save(
        window,
        [&window, output] {
            // The output counts as ready when there was no error, its last label is visible and
            // the panel has grown to at least its minimum size hint, so that queued layout has
            // finished.
            const auto lines = output->findChildren<QLabel*>();
            return !window.app().last_error && !lines.isEmpty() && lines.last()->isVisible() &&
                   output->height() >= output->minimumSizeHint().height();
        },
        *picture);
}
