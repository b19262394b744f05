// One whole start of the picker window showing a finished solver run, for timing from
// outside (farm-bench, /usr/bin/time); run it with QT_QPA_PLATFORM=offscreen:
//
//   pellora_results_bench <bytes> [resizes]
//
// The run's solver wrote <bytes> to standard error in lines of 100 characters (0: nothing).
// The window paints once, then is resized <resizes> times, painting after each. Subtracting
// the time with 0 bytes leaves the cost of showing the output; subtracting the time without
// resizes, divided by their number, leaves the cost of one resize.
#include <cstdlib>
#include <mutex>
#include <string>

#include <QApplication>

#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/style.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const auto bytes = std::strtoull(argv[1], nullptr, 10);
    const int resizes = argc > 2 ? std::atoi(argv[2]) : 0;
    QApplication application(argc, argv);
    pellora::apply_style(application);
    pellora::MainWindow window(pellora::App({"picks.cho", "names.txt"}, {"A", "B", "C"}, ""));
    window.show();
    window.app().skip_all();
    {
        const std::lock_guard lock(window.app().solver_result->mutex);
        pellora::SolverResult& result = window.app().solver_result->result;
        result.stdout_text = "done\n";
        const std::string line = std::string(99, 'e') + '\n';
        while (result.stderr_text.size() + line.size() <= bytes) result.stderr_text += line;
        result.done = true;
    }
    window.refresh();
    window.grab();
    for (int step = 0; step < resizes; ++step) {
        window.resize(window.width() + (step % 2 == 0 ? 40 : -40), window.height());
        window.grab();
    }
    return 0;
}
