/*
 * Loads the configuration found beside the executable, then creates the Qt application, applies
 * the look and shows the main window over the base folder and configuration, returning the event
 * loop's status. Everything runs inside run_window_program with the program name and the "Error: "
 * prefix.
 */
#include <iostream>
#include <utility>

#include <QApplication>

#include "my/executable.hpp"
#include "varnel_gui/gui/file_dialog.hpp"
#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/main_window.hpp"
#include "varnel_gui/startup.hpp"
#include "window_kit/application.hpp"

int main(int argc, char** argv) {
    return window_kit::run_window_program("varnel_gui", "Error: ", [&] {
        // The configuration comes first, so a missing one ends the program before any window.
        auto startup = varnel_gui::start_up(my::executable_path());
        if (!startup) {
            std::cerr << startup.error() << '\n';
            // Exit status 1, with the message on standard error.
            return 1;
        }
        const auto application = window_kit::start_application(argc, argv);
        QApplication::setApplicationName("varnel");
        varnel_gui::apply_look(*application);
        varnel_gui::MainWindow window(
            varnel_gui::MyApp(std::move(startup->base_dir), std::move(startup->config)),
            varnel_gui::open_flow_file);
        window.show();
        return QApplication::exec();
    });
}
