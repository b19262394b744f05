// Least-squares node potentials per connected component, their weights and fit angles.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "engine/inconsistency.hpp"
#include "engine/solution_memory.hpp"

namespace engine {

class GatheredSolve;

// Per solved component (two or more nodes), keyed by component number, a tree and fit data,
// owned by the caller that holds the solution. The maps, their entries and the entries' lists
// are made in the solution's own memory, which ends with it: they are handed out only to be
// read, so that nothing made there can be moved or extracted out of it. A copy of a tree, of
// fit data or of a whole map is made in the default memory and is the copier's.
class Solution {
  public:
    using Trees = std::pmr::map<std::size_t, SpanningTree>;
    using Fits = std::pmr::map<std::size_t, OrdinalInconsistency>;

    Solution() = default;
    // A solution of trees and fit data made elsewhere, whose lists stay where they are.
    Solution(std::map<std::size_t, SpanningTree> trees,
             std::map<std::size_t, OrdinalInconsistency> fits);
    Solution(Solution&&) = default;
    Solution& operator=(Solution&&) = delete;

    const Trees& trees() const { return trees_; }
    const Fits& fits() const { return fits_; }

  private:
    // The solve makes the entries in the memory and links them in.
    friend class GatheredSolve;

    // First, so that it outlives the entries made in it; on the heap, so that they find it
    // where it was when the solution moves.
    std::unique_ptr<SolutionMemory> memory_ = std::make_unique<SolutionMemory>();
    Trees trees_{memory_.get()};
    Fits fits_{memory_.get()};
};

// Turns every arc of negative flow round, then solves every component of two or more nodes
// (components must be set): potentials, weights and log weights written into the graph's
// nodes, fit angles into inc_angles, and each component's tree and fit data returned, each
// tree made in the same job as its component's solve. Fails with the first failing
// component's "{Comp_k of 'name'}: " and the solver's reason.
tl::expected<Solution, std::string> solve_by_components(Graph& graph,
                                                        const GraphCosmetics& cosmetics);

// The same solve for a caller that reads only the nodes' values and the fit angles (the table
// analysis, a ranking without a drawing or inconsistency report): no spanning tree and no fit
// data are made, and the graph's arcs are let go as soon as the solver has its own copy of
// them, so the graph is left without arcs.
tl::expected<void, std::string> solve_node_values_by_components(Graph& graph,
                                                                const GraphCosmetics& cosmetics);

// Solves one component's sub-graph (two or more nodes, at least one arc) and copies the
// values back to the full graph's nodes by their idx. Fails with "{sub-graph name}: " and
// the solver's reason when no method reaches the precision of the printed potentials.
tl::expected<OrdinalInconsistency, std::string> solve_potential(Graph& sub, Graph& full,
                                                                const GraphCosmetics& cosmetics);

// ((p − lo)·(x2 − x1)) ÷ (hi − lo) + x1, evaluated in this order: p mapped from the span
// lo..hi onto the range (x1, x2); every value is not a number when lo equals hi.
template <typename Real>
Real stretch_onto(Real p, Real lo, Real hi, Range range) {
    const Real x1 = range.first, x2 = range.second;
    return ((p - lo) * (x2 - x1)) / (hi - lo) + x1;
}

// Maps potentials onto the x range for display (stretch_onto), lo and hi being the extreme
// potentials of the graph (isolated nodes included); without a range a potential is shown
// unchanged. A potential is taken as the solver found it (potential + potential_rest) and
// stretched in extended precision, so that only the displayed value is rounded to a double.
class PotentialStretch {
  public:
    PotentialStretch(const Graph& graph, const std::optional<Range>& xrange);
    PotentialStretch(const Graph& graph, const GraphCosmeticsArgs& options);

    // The node's potential as displayed.
    double operator()(const Node& node) const;
    // The same before its rounding to a double.
    long double unrounded(const Node& node) const;
    // How much the stretch magnifies a change of a potential: (x2 − x1)/(hi − lo), 1 without
    // a range.
    long double slope() const;
    // A bound on what the stretch's own arithmetic rounds off unrounded(node).
    long double own_rounding(const Node& node) const;

  private:
    long double lo_ = 0.0L;
    long double hi_ = 0.0L;
    std::optional<Range> xrange_;
};

}  // namespace engine
