// morvane: the table-analysis window. Reads "config.toml" from the working directory and
// opens "Table Analysis".
#include <cstdlib>
#include <iostream>

#include <QApplication>

#include "morvane/config.hpp"
#include "morvane/gui/file_dialog.hpp"
#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"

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
    const morvane::Config config = morvane::read_config("config.toml");
    qt_handler = qInstallMessageHandler(report_shell_failure);
    QApplication application(argc, argv);
    qInstallMessageHandler(qt_handler);

    QApplication::setApplicationName("Table Analysis");
    morvane::apply_look(application, config.fonts);
    morvane::MainWindow window(config.fonts, morvane::open_table_dialog);
    window.show();
    return QApplication::exec();
}
