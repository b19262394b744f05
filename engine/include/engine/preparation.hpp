// Brings a graph's arcs into the form the solver expects.
#pragma once

#include <optional>
#include <span>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "my/structs.hpp"

namespace engine {

// In this order: flows replaced by their logarithm to the base (log_input), arcs oriented
// and parallel arcs merged (aggregate_arcs, always), flows scaled so that the largest
// absolute flow equals arcs_norm (when set; a graph without arcs is left unchanged).
void prepare_graph_for_solver(Graph& graph, const GraphCosmetics& cosmetics);

// Turns every arc whose head index is below its tail round (flow negated), then merges the
// arcs joining the same two nodes: Sum and Average give one arc per pair, numbered afresh in
// order of first appearance, carrying the absolute sum (or mean) and pointing the way that
// makes it so; None keeps every arc.
void aggregate_arcs(Graph& graph, my::Aggregation aggregation);

// Scales every flow so that the largest absolute flow (flows that are not numbers skipped)
// becomes `norm`, and returns the factor applied; 0 when every flow is 0 (nothing changes).
// A graph without arcs has no factor: nothing changes and nothing is returned.
std::optional<double> normalize_by_arcs_norm(Graph& graph, double norm);
// The same over a run of arcs, so that a joined graph can scale the arcs it just took in.
std::optional<double> normalize_by_arcs_norm(std::span<Arc> arcs, double norm);

}  // namespace engine
