// One whole start of the table window for timing from outside (farm-bench, /usr/bin/time):
//
//   morvane_window_bench --write <table.txt> [subjects criteria]   writes a generated table
//   morvane_window_bench                                           shows the empty window
//   morvane_window_bench <table.txt>                               loads it, first paint
//   morvane_window_bench <table.txt> --run                         then Run by criteria, paint
//
// Every variant paints the window once (grab) and ends; run it with
// QT_QPA_PLATFORM=offscreen. Subtracting the empty window's time leaves the load and the
// paint, and the run.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <QApplication>
#include <QPushButton>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"

namespace {

// Values that follow a smooth pattern with some disagreement between criteria, every cell
// filled.
void write_table(const std::string& path, int subjects, int criteria) {
    std::ofstream out(path);
    out << "[project]\nname = Generated;\n[objects]\nsubjects = ";
    for (int s = 0; s < subjects; ++s) out << (s ? "," : "") << "s" << s;
    out << ";\ncriteria = ";
    for (int c = 0; c < criteria; ++c) out << (c ? "," : "") << "c" << c;
    out << ";\n[data]\n";
    for (int s = 0; s < subjects; ++s) {
        for (int c = 0; c < criteria; ++c) {
            out << (c ? ", " : "") << std::sin(0.7 * s + 1.3 * c) + 0.01 * ((s * 31 + c * 17) % 11);
        }
        out << ";\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--write") {
        if (argc < 3) return 2;
        write_table(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000,
                    argc > 4 ? std::atoi(argv[4]) : 50);
        return 0;
    }
    QApplication application(argc, argv);
    morvane::apply_look(application, morvane::FontConfig{});
    morvane::MainWindow window(morvane::FontConfig{},
                               [](QWidget*, const std::filesystem::path&, morvane::FileAnswer) {});
    window.show();
    if (!first.empty()) window.load(first);
    if (window.state().load_error) {
        std::cerr << *window.state().load_error << '\n';
        return 1;
    }
    window.grab();
    if (argc > 2 && std::string(argv[2]) == "--run") {
        window.findChild<QPushButton*>("run")->click();
        if (window.state().run_error) {
            std::cerr << *window.state().run_error << '\n';
            return 1;
        }
        window.grab();
    }
    return 0;
}
