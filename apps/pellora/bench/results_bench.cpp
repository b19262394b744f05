// Whole starts of the picker window showing a finished solver run, for timing from outside
// (farm-bench, hyperfine, /usr/bin/time); run them with QT_QPA_PLATFORM=offscreen:
//
//   pellora_results_bench <bytes> [resizes]
//
// The run's solver wrote <bytes> to standard error in lines of 100 characters (0: nothing).
// The window paints once, then is resized <resizes> times, painting after each. Subtracting
// the time with 0 bytes leaves the cost of showing the output; subtracting the time without
// resizes, divided by their number, leaves the cost of one resize.
//
//   pellora_results_bench --arrive <stdout bytes> <stderr bytes> [line length [text [width]]]
//
// "▶  Run" is clicked; the `rovude` beside this program (a link to it, made by the build)
// writes the given bytes in lines of [line length] bytes or a little less (100 when not
// given, the line feed included; with an "r" after the number each line ends in a carriage return
// instead, so that the whole output is one line, as a progress counter writes it) while the window
// waits for it. Each line repeats [text] ("e" when not given; "e\xCC\x81", a letter with its
// accent, or "\xE5\xAD\x97", a wide character, show rows that are not one byte a column) as often
// as it fits. The window is [width] pixels wide (500 when not given; 0: as narrow as it can be).
// Printed, in milliseconds:
// - the window thread's CPU time from the click until half a second after the outputs are
//   shown, in which the window is refreshed 10 times as by a click (each click refreshes it),
//   and the longest gap between two ticks of a 1 ms timer on that thread, the longest the
//   window could not answer its user, and the largest CPU time the window thread spent on one
//   event (a refresh, a paint, a resize, with the events it sent);
// - then the window thread's CPU time of each of 10 paints of the whole window (into an
//   image), of each of 10 resizes (40 pixels wider or narrower, laid out and painted), and of
//   each of 10 jumps of the output to its end and back (End and Home, each painted): the
//   median and the largest.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "pellora/app.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/gui/output_view.hpp"
#include "pellora/gui/style.hpp"
#include "pellora/solver.hpp"

namespace {

constexpr const char* kSizes = "PELLORA_BENCH_SOLVER_PRINTS";

// `bytes` or a little less of lines of `length` bytes or a little less, the line end included,
// each `repeated` as often as it fits.
std::string lines_of(unsigned long long bytes, unsigned long long length = 100, char end = '\n',
                     const std::string& repeated = "e") {
    std::string line;
    while (line.size() + repeated.size() < std::max(length, 1ULL)) line += repeated;
    line += end;
    std::string text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes) text += line;
    return text;
}

double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The stand-in solver: the sizes come from the bench that started it.
int print_as_solver() {
    const char* sizes = std::getenv(kSizes);
    if (!sizes) return 2;
    char* rest = nullptr;
    const auto out_bytes = std::strtoull(sizes, &rest, 10);
    const auto err_bytes = std::strtoull(rest + 1, &rest, 10);
    const auto length = std::strtoull(rest + 1, &rest, 10);
    const char end = *rest == 'r' ? '\r' : '\n';
    const std::string text = std::strchr(rest, ',') + 1;
    const std::string out = lines_of(out_bytes, length, end, text);
    const std::string err = lines_of(err_bytes, length, end, text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return 0;
}

// The window thread's CPU time of `step`, 10 times: the median and the largest.
template <typename Step>
std::string cpu_of_each(Step step) {
    std::vector<double> costs;
    for (int at = 0; at < 10; ++at) {
        const double before = thread_cpu_ms();
        step(at);
        costs.push_back(thread_cpu_ms() - before);
    }
    std::sort(costs.begin(), costs.end());
    return "median " + std::to_string(costs[costs.size() / 2]) + " ms, largest " +
           std::to_string(costs.back()) + " ms";
}

void repaints_and_resizes(pellora::MainWindow& window) {
    auto* output = window.findChild<pellora::OutputView*>();
    std::cout << "repaint " << cpu_of_each([&](int) { window.grab(); }) << "\n";
    std::cout << "resize " << cpu_of_each([&](int at) {
        window.resize(window.width() + (at % 2 == 0 ? 40 : -40), window.height());
        QApplication::sendPostedEvents();
        window.grab();
    }) << "\n";
    output->setFocus();
    std::cout << "end and home " << cpu_of_each([&](int) {
        for (const auto key : {Qt::Key_End, Qt::Key_Home}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(output, &press);
            window.grab();
        }
    }) << "\n";
}

// The application whose every event, handled on the window thread, is timed: the largest
// thread CPU time of one (nested events count in the one that sent them) is the longest the
// window worked at a stretch, whether on a refresh that shows new outputs, a paint or a
// resize.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        const double before = thread_cpu_ms();
        const bool handled = QApplication::notify(receiver, event);
        largest_ = std::max(largest_, thread_cpu_ms() - before);
        --depth_;
        return handled;
    }

    double largest_event_ms() const { return largest_; }

  private:
    int depth_ = 0;
    double largest_ = 0;
};

int arrive(pellora::MainWindow& window, const std::string& out_bytes, const std::string& err_bytes,
           const std::string& line_length, const std::string& text) {
    ::setenv(kSizes, (out_bytes + "," + err_bytes + "," + line_length + "," + text).c_str(), 1);
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    // The window's own poll shows the outputs; this one only notices that it has.
    QTimer shown;
    shown.setInterval(10);
    int refreshes = 0;
    QTimer clicks;
    clicks.setInterval(40);
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        window.refresh();
        if (++refreshes == 10) clicks.stop();
    });
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (window.app().solver_running()) return;
        shown.stop();
        clicks.start();
        QTimer::singleShot(500, [] { QApplication::quit(); });
    });

    const double cpu_at_start = thread_cpu_ms();
    window.findChild<QPushButton*>("run")->click();
    since_tick.start();
    heartbeat.start();
    shown.start();
    QApplication::exec();
    std::cout << "window thread CPU " << thread_cpu_ms() - cpu_at_start << " ms, longest gap "
              << longest_gap << " ms, largest event "
              << static_cast<TimedApplication*>(qApp)->largest_event_ms() << " ms\n";
    repaints_and_resizes(window);
    return window.app().status == "Solver finished." ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::filesystem::path(argv[0]).filename() == "rovude") return print_as_solver();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 2 || (mode == "--arrive" && (argc < 4 || argc > 7))) return 2;
    TimedApplication application(argc, argv);
    pellora::apply_style(application);
    // The entries file of a run goes to a folder of its own.
    const QTemporaryDir base;
    pellora::MainWindow window(
        pellora::App({"picks.cho", "names.txt"}, {"A", "B", "C"}, base.path().toStdString()));
    window.show();
    window.app().skip_all();
    window.refresh();
    if (mode == "--arrive") {
        if (argc > 6) window.resize(std::atoi(argv[6]), window.height());
        return arrive(window, argv[2], argv[3], argc > 4 ? argv[4] : "100",
                      argc > 5 ? argv[5] : "e");
    }

    const auto bytes = std::strtoull(argv[1], nullptr, 10);
    const int resizes = argc > 2 ? std::atoi(argv[2]) : 0;
    pellora::store_result(*window.app().solver_result,
                          pellora::finished_run("done\n", lines_of(bytes)));
    window.refresh();
    window.grab();
    for (int step = 0; step < resizes; ++step) {
        window.resize(window.width() + (step % 2 == 0 ? 40 : -40), window.height());
        window.grab();
    }
    return 0;
}
