// A breadth-first spanning tree of a component's core, and the error bound it gives.
//
// For potentials x with residual r = c − L·x, the error e = x − x* satisfies L·e = −r. For
// any two nodes i, j, by the Cauchy–Schwarz inequality in the L⁺ inner product,
//     |e_i − e_j| ≤ sqrt(R_ij · rᵀL⁺r),
// R_ij being the effective resistance between i and j. R_ij is at most the resistance of the
// tree path i–root–j, so at most twice the tree's resistance depth D; and rᵀL⁺r, the energy
// of the electrical flow that carries the demands r, is at most the energy of any other flow
// that carries them, such as the flow along the tree, Σ F_e²/g_e with F_e the residual summed
// over the subtree below edge e (Thomson's principle). So
//     max |e_i − e_j| ≤ sqrt(2·D·Σ F_e²/g_e),
// which also bounds every error once the mean is subtracted, and, since the eliminated nodes'
// errors are weighted means of the core's, the error of every node of the component.
#pragma once

#include <vector>

#include <Eigen/Core>

#include "laplacian.hpp"

namespace engine {

class CoreTree {
  public:
    // A tree of breadth-first search; the core must be connected.
    explicit CoreTree(const WeightedGraph& core);

    // An upper bound on |e_i − e_j| over all node pairs, for the error of a solution whose
    // residual is `residual`.
    double error_bound(const Eigen::VectorXd& residual) const;

    // The same bound, made much tighter by z, an approximate solution of L·z = residual
    // (any z gives a valid bound).
    double error_bound(const SparseMatrix& laplacian, const Eigen::VectorXd& residual,
                       const Eigen::VectorXd& estimate) const;

    // Solves the tree's own Laplacian system T·z = r (r with its mean removed): the
    // spanning-tree preconditioner.
    void solve(const Eigen::VectorXd& r, Eigen::VectorXd& z) const;

  private:
    // The energy of the flow along the tree that carries the demands r (mean removed).
    double tree_energy(const Eigen::VectorXd& r) const;

    // The breadth-first tree from `root`.
    void grow(const WeightedGraph& core, int root);

    // Nodes in search order, each node's parent (−1 at the root) and the conductance of the
    // tree edge to it.
    std::vector<int> order_;
    std::vector<int> parent_;
    std::vector<double> conductance_;
    double depth_ = 0.0;
};

// c − L·x, each row summed as conductance times potential difference, so that large
// potentials do not swamp the residual in rounding.
Eigen::VectorXd residual(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                         const Eigen::VectorXd& x);

}  // namespace engine
