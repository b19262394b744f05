// Least-squares node potentials per connected component, their weights and fit angles.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "engine/inconsistency.hpp"

namespace engine {

// Per solved component (two or more nodes), keyed by component number.
struct Solution {
    std::map<std::size_t, SpanningTree> trees;
    std::map<std::size_t, OrdinalInconsistency> fits;
};

// Turns every arc of negative flow round, then solves every component of two or more nodes
// (components must be set): potentials, weights and log weights written into the graph's
// nodes, fit angles into inc_angles, and the component's tree and fit data returned.
// On an error the components solved before stay written into the graph.
tl::expected<Solution, std::string> solve_by_components(Graph& graph,
                                                        const GraphCosmetics& cosmetics);

// The same solve for a caller that reads only the nodes' values and the fit angles (the table
// analysis): no spanning tree and no fit data are made, and the graph's arcs are let go as
// soon as the solver has its own copy of them, so the graph is left without arcs.
tl::expected<void, std::string> solve_node_values_by_components(Graph& graph,
                                                                const GraphCosmetics& cosmetics);

// Solves one component's sub-graph (two or more nodes, at least one arc) and copies the
// values back to the full graph's nodes by their idx. Fails with "{sub-graph name}: " and
// the solver's reason when no method reaches the precision of the printed potentials.
tl::expected<OrdinalInconsistency, std::string> solve_potential(Graph& sub, Graph& full,
                                                                const GraphCosmetics& cosmetics);

// Maps potentials onto the x range for display: with range (x1, x2) a potential p becomes
// (p − lo)(x2 − x1)/(hi − lo) + x1, lo and hi being the extreme potentials of the graph
// (isolated nodes included); without a range p is unchanged.
class PotentialStretch {
  public:
    PotentialStretch(const Graph& graph, const GraphCosmeticsArgs& options);
    double operator()(double potential) const;

  private:
    double lo_ = 0.0;
    double hi_ = 0.0;
    std::optional<Range> xrange_;
};

// The node's potential as displayed; see PotentialStretch (which serves many nodes at once).
double stretch_potential(const Graph& graph, const Node& node, const GraphCosmeticsArgs& options);

}  // namespace engine
