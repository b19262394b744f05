// One component's solve turned into what the graph keeps of it: each node's potential,
// weight and log weight, the fitted flows and the fit angle.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "engine/inconsistency.hpp"
#include "engine/solver.hpp"

namespace engine {

// Where a component's values are written: its k-th node is nodes[places[k]], or nodes[k]
// when no places are given (a sub-graph's own nodes, or a component of every node of a graph
// whose nodes are numbered by position).
struct ComponentNodes {
    std::span<Node> nodes;
    std::span<const std::size_t> places;

    std::size_t size() const { return places.empty() ? nodes.size() : places.size(); }
    Node& operator[](std::size_t k) const { return places.empty() ? nodes[k] : nodes[places[k]]; }
};

// What a component's solve gives beyond its nodes' values.
struct ComponentFit {
    double angle = 0.0;
    // The bound its potentials reached before their rounding to doubles.
    double unrounded_bound = 0.0;
};

// Solves the component whose arcs in local numbering are `local`, its potentials exact to
// their printed decimals and, before their rounding to doubles, within `unrounded_tolerance`;
// writes each node's potential, rest, weight and log weight into `nodes`, and the arc flows
// and fitted flows into `fit_data` when one is given (its lists keep the memory they were
// made with). Fails with the solver's reason.
tl::expected<ComponentFit, std::string> solve_component_values(const ComponentNodes& nodes,
                                                               std::span<const LocalArc> local,
                                                               const GraphCosmetics& cosmetics,
                                                               double unrounded_tolerance,
                                                               OrdinalInconsistency* fit_data);

}  // namespace engine
