// pellora: judges every triplet of a list of names in a triangle and hands the picks to the
// outside solver `rovude`.
#include <QApplication>
#include <iostream>
#include <utility>

#include "my/executable.hpp"
#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/messages.hpp"
#include "pellora/startup.hpp"
#include "window_kit/application.hpp"
#include "window_kit/widgets.hpp"

int main(int argc, char* argv[]) {
    auto startup = pellora::start_up(my::executable_path());
    if (!startup) {
        std::cerr << startup.error() << '\n';
        return 1;
    }
    // A shell that cannot start is reported like every other start-up failure: its message
    // alone, then status 1.
    const auto application = window_kit::start_application(argc, argv, "");
    QApplication::setApplicationName(window_kit::text_of(pellora::kWindowTitle));
    pellora::apply_style(*application);
    pellora::MainWindow window(
        pellora::App(std::move(startup->paths), std::move(startup->names), startup->base_dir));
    window.show();
    return QApplication::exec();
}
