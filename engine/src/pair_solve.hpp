// The closed form for a component of two nodes, the commonest small component (a pair
// compared once or a few times): no graph, tree or check is set up for it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/solver.hpp"

namespace engine {

// The potentials of a component of two nodes joined by `arcs` (finite flows), with a
// rigorous bound on their error: every arc joins the same two nodes, so the least-squares
// difference of their potentials is the mean of the flows, each signed by its direction, and
// the minimum-norm potentials are minus and plus half of it. Nothing when the bound does not
// reach `tolerance` or the flows lie where the bound does not hold (very large or very small
// magnitudes, an arc from a node to itself): the general solve then decides.
std::optional<ComponentSolve> solve_pair(std::span<const LocalArc> arcs, double tolerance);

}  // namespace engine
