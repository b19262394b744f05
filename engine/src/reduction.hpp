// Exact elimination of the nodes with one or two neighbours: hanging trees and chains.
//
// Eliminating a node from L·x = c is a step of Gaussian elimination that creates no fill: a
// node with one neighbour u takes its net inflow to u, and its potential is x_u + c_v/g; a
// node with neighbours u and w is replaced by one arc u–w of the series conductance
// g_u·g_w/(g_u + g_w), its inflow shared between u and w in proportion to their conductances,
// and its potential is the weighted mean of x_u and x_w plus c_v/(g_u + g_w). The core that
// remains has the same solution on its nodes as the whole system, up to a constant.
//
// The eliminations depend only on the graph, so one reduction serves every right-hand side:
// the first solve's and each refinement's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "double_double.hpp"
#include "laplacian.hpp"

namespace engine {

class Reduction {
  public:
    // Whether enough nodes have one or two neighbours for eliminating to shrink the graph
    // markedly.
    static bool worthwhile(const WeightedGraph& graph);

    // Eliminates until every remaining node has three or more neighbours, or one node is left.
    explicit Reduction(WeightedGraph graph);

    // The remaining nodes, numbered in ascending original position.
    const WeightedGraph& core() const { return core_; }

    // The core's right-hand side (mean removed) for the whole system's right-hand side `rhs`,
    // and in `passed` the inflow each eliminated node passed on to its neighbours, which
    // expand() needs. The transfers are summed in extended precision: a long chain or tree
    // passes on the sum of many inflows, whose rounding would reach the potentials through
    // the chain's resistance.
    Eigen::VectorXd core_right_side(std::vector<long double> rhs,
                                    std::vector<double>& passed) const;

    // The potentials of all nodes from those of the core, by back-substitution, in
    // double-double so that long chains of large potentials add no rounding of their own
    // (not yet shifted to mean zero).
    std::vector<DoubleDouble> expand(const Eigen::VectorXd& core_potentials,
                                     const std::vector<double>& passed) const;

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // One eliminated node: its neighbours at that moment (second is kNone for one neighbour)
    // with their conductances.
    struct Step {
        std::uint32_t node;
        std::uint32_t first;
        std::uint32_t second;
        double first_conductance;
        double second_conductance;
    };

    std::size_t size_ = 0;
    WeightedGraph core_;
    std::vector<std::uint32_t> core_nodes_;
    std::vector<Step> steps_;
};

}  // namespace engine
