// pellora: judges every triplet of a list of names in a triangle and hands the picks to the
// outside solver `rovude`.
#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "my/executable.hpp"
#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/messages.hpp"
#include "pellora/startup.hpp"
#include "window_kit/widgets.hpp"

namespace {

// Qt ends the process on a fatal error such as a window system it cannot reach; the picker
// reports that like every other start-up failure: the message, then status 1.
void report_fatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::cerr << message.toStdString() << '\n';
    if (type == QtFatalMsg) std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    auto startup = pellora::start_up(my::executable_path());
    if (!startup) {
        std::cerr << startup.error() << '\n';
        return 1;
    }
    qInstallMessageHandler(report_fatal);
    QApplication application(argc, argv);
    QApplication::setApplicationName(window_kit::text_of(pellora::kWindowTitle));
    pellora::apply_style(application);
    pellora::MainWindow window(
        pellora::App(std::move(startup->paths), std::move(startup->names), startup->base_dir));
    window.show();
    return QApplication::exec();
}
