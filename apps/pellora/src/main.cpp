// pellora: judges every triplet of a list of names in a triangle and hands the picks to the
// outside solver `rovude`.
#include <QApplication>
#include <iostream>
#include <string_view>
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
    // Every failure that ends the program is reported the same way: its message alone, then
    // status 1.
    constexpr std::string_view kFailureLead;
    return window_kit::run_window_program("pellora", kFailureLead, [&] {
        auto startup = pellora::start_up(my::executable_path());
        if (!startup) {
            std::cerr << startup.error() << '\n';
            return 1;
        }
        const auto application = window_kit::start_application(argc, argv, kFailureLead);
        QApplication::setApplicationName(window_kit::text_of(pellora::kWindowTitle));
        pellora::apply_style(*application);
        pellora::MainWindow window(
            pellora::App(std::move(startup->paths), std::move(startup->names), startup->base_dir));
        window.show();
        return QApplication::exec();
    });
}
