// The weighted graph of a component and its Laplacian, the system every solve path works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "double_double.hpp"
#include "engine/solver.hpp"
#include "unfilled_vector.hpp"

namespace engine {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// Symmetric adjacency in compressed rows: row v lists v's neighbours in ascending order, each
// once, with the conductance between them (the number of arcs joining them, or the series
// conductance of an eliminated chain). No row lists its own node.
struct WeightedGraph {
    std::vector<std::uint32_t> begin{0};
    UnfilledVector<std::uint32_t> neighbour;
    UnfilledVector<double> conductance;

    std::size_t size() const { return begin.size() - 1; }
};

// The graph of n nodes with its parallel arcs merged, whichever way they point.
WeightedGraph merge_arcs(std::size_t n, std::span<const LocalArc> arcs);

// The net flow into each node of the arcs as read, the right-hand side of the system that
// every solution is checked against: summed in double-double, with a bound on the rounding
// of each node's sum (at most 2^-104 of the running sum per addition).
struct Inflow {
    std::vector<DoubleDouble> value;
    std::vector<double> rounding;
};
Inflow net_inflow(std::size_t n, std::span<const LocalArc> arcs);

// Values rounded to doubles, with their mean (summed in extended precision) removed: the
// right-hand side of an approximate solve, which must sum to zero.
Eigen::VectorXd centred(const std::vector<long double>& values);

// L with every entry stored, both triangles and the diagonal.
SparseMatrix sparse_laplacian(const WeightedGraph& graph);

Eigen::MatrixXd dense_laplacian(const WeightedGraph& graph);

}  // namespace engine
