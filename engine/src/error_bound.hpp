// A rigorous bound on the error of computed potentials, from their residual.
//
// The system is L·x = c: L the Laplacian of a connected weighted graph, c the net inflows.
// Its least-squares potentials are x* = L⁺c (mean zero). For computed potentials x, let
// e = x − x* and r = c − L·x, so that L·e = −(r − mean(r)): the constant part of r is the
// part of c that no potentials can meet, and x* ignores it.
//
// For any two nodes i, j, by the Cauchy–Schwarz inequality in the L⁺ inner product,
//     |e_i − e_j| ≤ sqrt(R_ij · r̄ᵀL⁺r̄),      r̄ = r − mean(r),
// R_ij being the effective resistance between i and j. R_ij is at most the resistance of the
// path i–root–j of a spanning tree, so at most twice the tree's resistance depth D; and
// r̄ᵀL⁺r̄, the energy of the electrical flow that carries the demands r̄, is at most the
// energy of any other flow that carries them, such as the flow along the tree,
// E(r̄) = Σ F_e²/g_e with F_e the sum of r̄ over the subtree below tree edge e (Thomson's
// principle). So
//     max |e_i − e_j| ≤ sqrt(2·D·E(r̄)),
// which bounds |e_i| itself once x has the mean of x*, zero.
//
// What the bound covers: every error of x, whatever its source (the method, its stopping
// point, the rounding of x), provided r is the true residual of x. When r is only known to
// within `rounding` (per node, absolute), the bound adds the largest tree energy such an
// error can have, so it also covers the rounding of the residual's own computation. It does
// not cover anything that happens to x afterwards (rounding to doubles, a later shift): the
// caller adds those.
#pragma once

#include <vector>

#include <Eigen/Core>

#include "laplacian.hpp"

namespace engine {

class ErrorBound {
  public:
    // A breadth-first tree of the graph, which must be connected.
    explicit ErrorBound(const WeightedGraph& graph);

    // An upper bound on |e_i − e_j| over all node pairs, for potentials whose residual is
    // `residual` exactly.
    double operator()(const Eigen::VectorXd& residual) const;

    // The same for a residual known to within rounding[v] at each node v.
    double operator()(const std::vector<long double>& residual,
                      const std::vector<double>& rounding) const;

    // Solves the tree's own Laplacian system T·z = r (r with its mean removed): the
    // spanning-tree preconditioner.
    void solve(const Eigen::VectorXd& r, Eigen::VectorXd& z) const;

  private:
    // values[v] − mean, as T, at the place of every node v in search order.
    template <typename T, typename Vector>
    std::vector<T> in_search_order(const Vector& values, long double mean) const;

    // E(r̄): the energy of the flow along the tree that carries the demands r (mean removed).
    template <typename Vector>
    long double tree_energy(const Vector& residual) const;

    // The largest E(δ̄) over all δ with |δ_v| ≤ rounding[v].
    long double rounding_energy(const std::vector<double>& rounding) const;

    // The breadth-first tree from `root`.
    void grow(const WeightedGraph& graph, int root);

    // Nodes in search order; for each place in that order, the place of the node's parent (−1
    // at the root) and the conductance of the tree edge to it. Every sum over the tree runs
    // through the places backwards, where the parents' places only decrease: the passes read
    // and write in order instead of at random.
    std::vector<int> order_;
    std::vector<int> parent_;
    std::vector<double> conductance_;
    double depth_ = 0.0;
};

// c − L·x in extended precision, each row summed as conductance times potential difference,
// so that large potentials do not swamp the residual in rounding.
Eigen::VectorXd residual(const WeightedGraph& graph, const Eigen::VectorXd& c,
                         const Eigen::VectorXd& x);

}  // namespace engine
