// Time of one duality run on a full table of 200 subjects by 30 criteria, from reading the
// table file to the report text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "table/table_run.hpp"

namespace {

// A table whose values follow a smooth pattern with some disagreement between criteria, so
// the alternation needs several steps.
std::string write_table(int subjects, int criteria) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("table_bench_" + std::to_string(::getpid()) + ".txt");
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
    return path.string();
}

void DualityRun(benchmark::State& state) {
    const auto file = write_table(200, 30);
    table::RunRequest request;
    request.args.file = file;
    request.args.duality_by_criteria = true;
    request.mode = table::SolverMode::Duality;
    for (auto _ : state) {
        auto result = table::run_analysis(request);
        if (result.error) state.SkipWithError(result.error->c_str());
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove(file);
}

BENCHMARK(DualityRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
