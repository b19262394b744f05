// Exact elimination of the nodes with one or two neighbours: hanging trees and chains.
//
// Eliminating a node from L·x = c is a step of Gaussian elimination that creates no fill: a
// node with one neighbour u takes its net inflow to u, and its potential is x_u + c_v/g; a
// node with neighbours u and w is replaced by one arc u–w of the series conductance
// g_u·g_w/(g_u + g_w), its inflow shared between u and w in proportion to their conductances,
// and its potential is the weighted mean of x_u and x_w plus c_v/(g_u + g_w). The core that
// remains has the same solution on its nodes as the whole system, up to a constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "laplacian.hpp"

namespace engine {

class Reduction {
  public:
    // Eliminates until every remaining node has three or more neighbours, or one node is left.
    Reduction(WeightedGraph graph, std::vector<long double> inflow);

    // The remaining nodes, numbered in ascending original position, and their net inflows
    // (mean removed).
    const WeightedGraph& core() const { return core_; }
    const Eigen::VectorXd& core_inflow() const { return core_inflow_; }

    // The potentials of all nodes from those of the core, by back-substitution (not yet
    // shifted to mean zero).
    Eigen::VectorXd expand(const Eigen::VectorXd& core_potentials) const;

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // One eliminated node: its neighbours at that moment (second is kNone for one neighbour)
    // with their conductances, and its net inflow.
    struct Step {
        std::uint32_t node;
        std::uint32_t first;
        std::uint32_t second;
        double first_conductance;
        double second_conductance;
        double inflow;
    };

    std::size_t size_ = 0;
    WeightedGraph core_;
    Eigen::VectorXd core_inflow_;
    std::vector<std::uint32_t> core_nodes_;
    std::vector<Step> steps_;
};

}  // namespace engine
