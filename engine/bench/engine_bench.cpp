// Times the stages of a potentials run on generated flow files: reading, preparation,
// components and solve, each apart and all together, against merely reading the file and
// converting its numbers.
#include <benchmark/benchmark.h>

#include "engine/components.hpp"
#include "engine/flow_reader.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "engine/solver.hpp"
#include "flow_file_generator.hpp"
#include "number_floor.hpp"
#include "solve_knobs.hpp"

namespace {

using engine::bench::GraphKind;

// sizes passes 0 or 1 as the first argument, so 0 gives well-mixed graphs and any other value
// path-like ones.
GraphKind kind_of(const benchmark::State& state) {
    return state.range(0) == 0 ? GraphKind::WellMixed : GraphKind::PathLike;
}

// Five arcs per node: n = 1000 gives a file of 1000 nodes and 5000 arcs, written once into the
// temporary folder and reused by every benchmark of that size.
std::string path_of(const benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(1));
    return engine::bench::flow_file_path(kind_of(state), n, 5 * n);
}

// A file that cannot be loaded is thrown as its error text, which ends the run instead of timing
// nothing.
engine::Graph read(const std::string& path) {
    auto file = engine::load_graph_dsl(path);
    if (!file) throw std::runtime_error(file.error());
    return std::move(file->graph);
}

// The floor every reader pays: the file read whole, every number in it converted.
void BM_ParseNumbers(benchmark::State& state) {
    const std::string path = path_of(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::bench::sum_numbers(engine::bench::read_whole_file(path)).sum);
    }
}

void BM_Read(benchmark::State& state) {
    const std::string path = path_of(state);
    for (auto _ : state) benchmark::DoNotOptimize(read(path));
}

void BM_Prepare(benchmark::State& state) {
    const engine::Graph graph = read(path_of(state));
    for (auto _ : state) {
        // prepare_graph_for_solver changes the graph it is given, so each iteration works on a
        // fresh copy, and the copying is kept out of the time.
        state.PauseTiming();
        engine::Graph copy = graph;
        state.ResumeTiming();
        engine::prepare_graph_for_solver(copy, engine::GraphCosmetics{});
    }
}

void BM_Components(benchmark::State& state) {
    engine::Graph graph = read(path_of(state));
    engine::prepare_graph_for_solver(graph, engine::GraphCosmetics{});
    // Components are found again and again on the same prepared graph, so no copy is needed here.
    for (auto _ : state) engine::set_connected_components(graph);
}

void BM_Solve(benchmark::State& state) {
    engine::Graph graph = read(path_of(state));
    engine::prepare_graph_for_solver(graph, engine::GraphCosmetics{});
    engine::set_connected_components(graph);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Graph copy = graph;
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::solve_by_components(copy, engine::GraphCosmetics{}));
    }
}

// Reading is inside the loop, so this is the whole pipeline from the file to the solution.
void BM_Total(benchmark::State& state) {
    const std::string path = path_of(state);
    for (auto _ : state) {
        engine::Graph graph = read(path);
        engine::prepare_graph_for_solver(graph, engine::GraphCosmetics{});
        engine::set_connected_components(graph);
        benchmark::DoNotOptimize(engine::solve_by_components(graph, engine::GraphCosmetics{}));
    }
}

// The dense decomposition alone, to place the size up to which it serves.
void BM_DenseSolve(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    // A tree first (v joined to v / 2) makes the graph connected. Then arcs from v to (13v + 5)
    // mod n, with v stepping by 7 mod n, are added until there are 5n arcs, skipping self arcs.
    // For n = 100: 99 tree arcs, then v = 0 gives the arc 0→5, and so on up to 500.
    std::vector<engine::LocalArc> arcs;
    for (std::uint32_t v = 1; v < n; ++v) arcs.push_back({v, v / 2, 1.0});
    for (std::uint32_t v = 0; arcs.size() < 5 * n; v = (v + 7) % n) {
        if ((v * 13 + 5) % n != v) arcs.push_back({v, (v * 13 + 5) % n, 0.5});
    }
    const engine::SolveKnobs dense{false, engine::SolveMethod::Dense,
                                   engine::Preconditioner::Jacobi};
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::solve_component(n, arcs, {}, dense));
    }
}

// Eight (kind, n) pairs. Each timing is one iteration, repeated three times, and only the
// aggregates are reported, since one solve of a million nodes is long.
void sizes(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1}) {
        for (int n : {1'000, 10'000, 100'000, 1'000'000}) b->Args({kind, n});
    }
    b->ArgNames({"path_like", "n"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ParseNumbers)->Apply(sizes);
BENCHMARK(BM_Read)->Apply(sizes);
BENCHMARK(BM_Prepare)->Apply(sizes);
BENCHMARK(BM_Components)->Apply(sizes);
BENCHMARK(BM_Solve)->Apply(sizes);
BENCHMARK(BM_Total)->Apply(sizes);
// Sizes from 100 to 800 nodes.
BENCHMARK(BM_DenseSolve)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(600)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
