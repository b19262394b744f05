// Small graphs for the report and graph data file tests, solved by the engine itself.
#pragma once

#include <stdexcept>

#include "engine/components.hpp"
#include "engine/graph.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "engine_testing/graph_builders.hpp"

namespace report_graphs {

// Prepares, splits and solves the graph as a run does.
inline engine::Solution solve(engine::Graph& graph, const engine::GraphCosmetics& cosmetics = {}) {
    engine::prepare_graph_for_solver(graph, cosmetics);
    engine::set_connected_components(graph);
    auto solution = engine::solve_by_components(graph, cosmetics);
    if (!solution) throw std::runtime_error(solution.error());
    return std::move(*solution);
}

// Two triangles with an isolated node between them. Components: {A, B, C}, {Iso}, {D, E, F}.
// Potentials -5/3, -1/3, 2 and -1, 1/3, 2/3; fit angles 7.24 and 28.13; the first triangle's
// chord B→C closes the cycle B, C, A, B with sum -1, the second's E→F the cycle E, F, D, E
// with sum 2; only the second has weak semantic violations.
inline engine::Graph demo_graph() {
    return engine::testing::make_graph(
        {"A", "B", "C", "Iso", "D", "E", "F"},
        {{0, 1, 1}, {1, 2, 2}, {0, 2, 4}, {4, 5, 2}, {5, 6, 1}, {4, 6, 1}}, "Demo");
}

}  // namespace report_graphs
