#include "engine/potentials.hpp"

#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "component_arcs.hpp"
#include "engine/messages.hpp"
#include "gathered_solve.hpp"
#include "local_index.hpp"
#include "node_values.hpp"
#include "parallel.hpp"
#include "solve_rounds.hpp"

namespace engine {

namespace {

void turn_negative_arcs(Graph& graph) {
    std::vector<Arc>& arcs = graph.arcs;
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), arcs.size(), [&](std::ptrdiff_t a) {
        Arc& arc = arcs[static_cast<std::size_t>(a)];
        arc = turned(arc);
    });
}

// Gives the vector's memory back, which clear() would keep.
template <typename T>
void drop(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

// Solves every component of two or more nodes from `arcs`, keeping trees and fit data in
// `solution` when one is given.
Solved solve_gathered(Graph& graph, const ComponentArcs& arcs, const GraphCosmetics& cosmetics,
                      Solution* solution) {
    const std::vector<std::size_t> numbers = solved_components(graph);
    GatheredSolve solve(graph, arcs, numbers, cosmetics, solution);
    return solve_in_rounds(graph, cosmetics, numbers, std::ref(solve));
}

}  // namespace

Solution::Solution(std::map<std::size_t, SpanningTree> trees,
                   std::map<std::size_t, OrdinalInconsistency> fits) {
    for (auto& [number, tree] : trees) trees_.emplace_hint(trees_.end(), number, std::move(tree));
    for (auto& [number, fit] : fits) fits_.emplace_hint(fits_.end(), number, std::move(fit));
}

tl::expected<OrdinalInconsistency, std::string> solve_potential(Graph& sub, Graph& full,
                                                                const GraphCosmetics& cosmetics) {
    std::vector<LocalArc> local(sub.arcs.size());
    if (auto numbered = number_arcs(LocalIndex(sub.nodes), sub.arcs, local); !numbered) {
        return tl::unexpected(std::move(numbered.error()));
    }
    OrdinalInconsistency fit_data;
    const auto fit = solve_component_values(ComponentNodes{sub.nodes, {}}, local, cosmetics,
                                            std::numeric_limits<double>::infinity(), &fit_data);
    if (!fit) return tl::unexpected(fmt::format(kWithReason, sub.name, fit.error()));
    sub.inc_angles[0] = fit->angle;
    // Values go back by the node's global index: names may repeat in a graph.
    for (const Node& node : sub.nodes) {
        if (node.idx >= full.nodes.size() || full.nodes[node.idx].idx != node.idx) {
            return tl::unexpected(fmt::format(kNodeNotFound, node.idx));
        }
        Node& target = full.nodes[node.idx];
        target.potential = node.potential;
        target.potential_rest = node.potential_rest;
        target.weight = node.weight;
        target.log_weight = node.log_weight;
    }
    return fit_data;
}

tl::expected<Solution, std::string> solve_by_components(Graph& graph,
                                                        const GraphCosmetics& cosmetics) {
    // The reports and the graph data file read the arcs as they were solved.
    turn_negative_arcs(graph);
    const auto arcs = ComponentArcs::gather(graph, ComponentArcs::ArcIdxs::kept);
    if (!arcs) return tl::unexpected(arcs.error());
    Solution solution;
    if (auto solved = solve_gathered(graph, *arcs, cosmetics, &solution); !solved) {
        return tl::unexpected(std::move(solved.error()));
    }
    return solution;
}

tl::expected<void, std::string> solve_node_values_by_components(Graph& graph,
                                                                const GraphCosmetics& cosmetics) {
    // The arcs are turned as they are gathered: the graph's own are let go unturned.
    const auto arcs = ComponentArcs::gather(graph, ComponentArcs::ArcIdxs::dropped);
    if (!arcs) return tl::unexpected(arcs.error());
    drop(graph.arcs);
    return solve_gathered(graph, *arcs, cosmetics, nullptr);
}

}  // namespace engine
