// morvane: the table-analysis window. Reads "config.toml" from the working directory and
// opens "Table Analysis".
#include <QApplication>

#include "morvane/config.hpp"
#include "morvane/gui/file_dialog.hpp"
#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "morvane/messages.hpp"
#include "window_kit/application.hpp"
#include "window_kit/widgets.hpp"

// Runs the window program inside window_kit::run_window_program, which is given the program name
// and the prefix "Error: ". The lambda reads the settings before the Qt application starts,
// applies the configured fonts and look, and shows the main window wired to the table-open dialog.
// The lambda's result is the exit code of the Qt event loop.
int main(int argc, char** argv) {
    return window_kit::run_window_program("morvane", "Error: ", [&] {
        const morvane::Config config = morvane::read_config("config.toml");
        const auto application = window_kit::start_application(argc, argv);
        QApplication::setApplicationName(window_kit::text_of(morvane::kWindowTitle));
        morvane::apply_look(*application, config.fonts);
        morvane::MainWindow window(config.fonts, morvane::open_table_dialog);
        window.show();
        return QApplication::exec();
    });
}
