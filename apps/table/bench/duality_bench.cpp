// Time of one duality run on a full table of 200 subjects by 30 criteria, from reading the
// table file to the report text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "table/table_run.hpp"
#include "table_file_generator.hpp"

namespace {

// The generated table in the system's temporary folder, named after this process.
std::string write_table(int subjects, int criteria) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("table_bench_" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(path);
    table::bench::write_table_file(out, subjects, criteria);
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
