#include <cstdlib>
#include <iostream>

#include <QApplication>

#include "varnel_gui/gui/file_dialog.hpp"
#include "varnel_gui/gui/look.hpp"
#include "varnel_gui/gui/main_window.hpp"
#include "varnel_gui/startup.hpp"

namespace {

QtMessageHandler qt_handler = nullptr;

// A window shell that cannot start (no display, no platform plugin) ends in a fatal Qt
// message; it becomes the program's error line and status 1 instead of an abort.
void report_shell_failure(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        if (qt_handler) qt_handler(type, context, message);
        return;
    }
    std::cerr << "Error: " << message.toStdString() << std::endl;
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // The configuration comes first, so a missing one ends the program before any window.
    auto startup = varnel_gui::start_up(varnel_gui::executable_path());
    if (!startup) {
        std::cerr << startup.error() << '\n';
        return 1;
    }
    qt_handler = qInstallMessageHandler(report_shell_failure);
    QApplication application(argc, argv);
    qInstallMessageHandler(qt_handler);

    QApplication::setApplicationName("varnel");
    varnel_gui::apply_look(application);
    varnel_gui::MainWindow window(
        varnel_gui::MyApp(std::move(startup->base_dir), std::move(startup->config)),
        varnel_gui::open_flow_file);
    window.show();
    return QApplication::exec();
}
