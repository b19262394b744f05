// One node's displayed potential, for the tests: the report stretches many nodes at once
// through PotentialStretch, which this calls.
#pragma once

#include "engine/common_args.hpp"
#include "engine/graph.hpp"

namespace engine {

// The node's potential as displayed (see PotentialStretch).
double stretch_potential(const Graph& graph, const Node& node, const GraphCosmeticsArgs& options);

}  // namespace engine
