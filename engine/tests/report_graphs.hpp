// Small graphs for the report and graph data file tests, solved by the engine itself, and a
// sink that keeps the written text.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components.hpp"
#include "engine/graph.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "my/output.hpp"

namespace report_graphs {

struct ArcSpec {
    std::size_t tail;
    std::size_t head;
    double flow;
};

inline engine::Graph make_graph(std::string name, const std::vector<std::string>& node_names,
                                const std::vector<ArcSpec>& arcs) {
    engine::Graph graph;
    graph.name = std::move(name);
    for (std::size_t i = 0; i < node_names.size(); ++i) {
        graph.nodes.push_back(engine::Node{node_names[i], i});
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        graph.arcs.push_back(engine::Arc{i, arcs[i].head, arcs[i].tail, arcs[i].flow});
    }
    return graph;
}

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
    return make_graph("Demo", {"A", "B", "C", "Iso", "D", "E", "F"},
                      {{0, 1, 1}, {1, 2, 2}, {0, 2, 4}, {4, 5, 2}, {5, 6, 1}, {4, 6, 1}});
}

// Keeps every line followed by a line break, as a file would.
struct TextSink final : my::OutputSink {
    std::string text;
    void emit(std::string line) override {
        text += line;
        text += '\n';
    }
};

}  // namespace report_graphs
