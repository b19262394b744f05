// The rounds of a solve by components: every component solved once, then again each one
// whose potentials, once stretched onto the x range, its bound does not cover. A stretch
// magnifies every error by its slope, which is known only once every component is solved.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"

namespace engine {

// Whether a solve succeeded, or the message of its failure.
using Solved = tl::expected<void, std::string>;

// solve(chosen, unrounded_tolerance, reached) solves the components numbers[k] for k in
// `chosen` (ascending) so that their potentials before their rounding to doubles lie within
// `unrounded_tolerance`, writes their values and fit angles into the graph and the bounds
// they reached into reached[k], and gives the failure of the first of them that fails.
using SolveChosen = std::function<Solved(const std::vector<std::size_t>& chosen,
                                         double unrounded_tolerance, std::vector<double>& reached)>;

// Solves the components numbers[0], numbers[1], … through `solve`, then, with an x range,
// again those whose bound its stretch does not leave room for, a few rounds at most. Fails
// with the first failure of a solve, or, naming the component, when a stretched potential is
// beyond what a double holds to its printed decimals or the rounds run out.
Solved solve_in_rounds(Graph& graph, const GraphCosmetics& cosmetics,
                       const std::vector<std::size_t>& numbers, const SolveChosen& solve);

// The name of component `number` in a failure's message.
std::string component_name(const Graph& graph, std::size_t number);

}  // namespace engine
