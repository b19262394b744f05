// One whole start of the table window for timing from outside (farm-bench, /usr/bin/time):
//
//   morvane_window_bench --write <table.txt> [subjects criteria]   writes a generated table
//   morvane_window_bench                                           shows the empty window
//   morvane_window_bench <table.txt>                               loads it, first paint
//   morvane_window_bench <table.txt> --run                         then Run by criteria, paint
//   morvane_window_bench <table.txt> --run subjects                the same by subjects
//   morvane_window_bench <table.txt> --flow-norms                  then opens Flow norms, paint
//
// Every variant paints the window once (grab) and ends; run it with
// QT_QPA_PLATFORM=offscreen. Subtracting the empty window's time leaves the load and the
// paint; subtracting the loaded window's leaves the run, or the opening of Flow norms.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "morvane/gui/look.hpp"
#include "morvane/gui/main_window.hpp"
#include "table_file_generator.hpp"

namespace {

void write_table(const std::string& path, int subjects, int criteria) {
    std::ofstream out(path);
    table::bench::write_table_file(out, subjects, criteria);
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
    const std::string then = argc > 2 ? argv[2] : "";
    if (then == "--flow-norms") {
        window.findChild<QPushButton*>("flow_norms")->click();
        window.findChild<QWidget*>("flow_norms_window")->grab();
    }
    if (then == "--run") {
        if (argc > 3 && std::string(argv[3]) == "subjects") {
            for (auto* mode : window.findChildren<QRadioButton*>()) {
                if (mode->text() == "By Subjects") mode->click();
            }
        }
        window.findChild<QPushButton*>("run")->click();
        if (window.state().run_error) {
            std::cerr << *window.state().run_error << '\n';
            return 1;
        }
        window.grab();
    }
    return 0;
}
