// The weighted graph of a component and its Laplacian, the system every solve path works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "engine/solver.hpp"

namespace engine {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// Symmetric adjacency in compressed rows: row v lists v's neighbours in ascending order, each
// once, with the conductance between them (the number of arcs joining them, or the series
// conductance of an eliminated chain). No row lists its own node.
struct WeightedGraph {
    std::vector<std::uint32_t> begin{0};
    std::vector<std::uint32_t> neighbour;
    std::vector<double> conductance;

    std::size_t size() const { return begin.size() - 1; }
};

// The threads worth waking for a pass over this many adjacency entries: only a large system
// repays them, and on a busy machine idle threads cost more than they give, so at most half
// the cores are asked for.
int worker_threads(std::size_t entries);

// The graph of n nodes with its parallel arcs merged, whichever way they point.
WeightedGraph merge_arcs(std::size_t n, const std::vector<LocalArc>& arcs);

// The net flow into each node, summed in extended precision: on a long path the potentials
// add up these sums, and rounding each of them to a double would add up with them.
std::vector<long double> net_inflow(std::size_t n, const std::vector<LocalArc>& arcs);

// The same, rounded once, with its mean removed: the right-hand side of a solve.
Eigen::VectorXd rounded_inflow(const std::vector<long double>& inflow);

// L with every entry stored, both triangles and the diagonal.
SparseMatrix sparse_laplacian(const WeightedGraph& graph);

Eigen::MatrixXd dense_laplacian(const WeightedGraph& graph);

}  // namespace engine
