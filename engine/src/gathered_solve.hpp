// The solve of every component from the arcs gathered once for all of them (component_arcs.hpp),
// straight into the graph's nodes: a component large enough for threads of its own is solved
// alone, with every thread its passes ask for; the small ones side by side, so that a graph
// of many small components costs what its nodes and arcs cost. When a run needs them, each
// component's spanning tree and fit data are made in the same job as its solve.
#pragma once

#include <cstddef>
#include <vector>

#include "component_arcs.hpp"
#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "engine/potentials.hpp"
#include "solve_rounds.hpp"

namespace engine {

// The numbers of the components of two or more nodes, the ones solved.
std::vector<std::size_t> solved_components(const Graph& graph);

// Solves components of `graph` numbered `numbers`, from `arcs`, as solve_in_rounds asks for
// them. With a `solution` (its arcs gathered with their indices), every component's tree is
// made once and its fit data kept from its last solve, both in the solution's memory. A
// component whose nodes are not in their places (each node's idx its position) is refused
// with "Can't find node by idx (mut): '{idx}'": names may repeat in a graph, and the values
// have no other place to go.
class GatheredSolve {
  public:
    GatheredSolve(Graph& graph, const ComponentArcs& arcs, const std::vector<std::size_t>& numbers,
                  const GraphCosmetics& cosmetics, Solution* solution);

    Solved operator()(const std::vector<std::size_t>& chosen, double unrounded_tolerance,
                      std::vector<double>& reached);

  private:
    struct Round;
    using TreeNode = Solution::Trees::node_type;

    bool large(std::size_t number) const;
    void solve_large(Round& round, std::vector<std::size_t>& small);
    void solve_side_by_side(const std::vector<std::size_t>& places, Round& round);
    void solve(std::size_t place, Round& round);
    TreeNode tree_of(std::size_t number) const;

    Graph& graph_;
    const ComponentArcs& arcs_;
    const std::vector<std::size_t>& numbers_;
    const GraphCosmetics& cosmetics_;
    Solution* solution_;
    // Trees are made in the first round, which solves every component.
    bool trees_made_ = false;
};

}  // namespace engine
