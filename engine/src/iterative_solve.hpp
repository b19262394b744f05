// Preconditioned conjugate gradient on a core's Laplacian, stopped by the error check.
#pragma once

#include <functional>
#include <limits>
#include <vector>

#include <Eigen/Core>

#include "core_tree.hpp"
#include "laplacian.hpp"

namespace engine {

// L·p, reading only the pattern of the columns whose arcs all have conductance 1 (every
// column of a graph read from a file, unless arcs were merged or chains contracted): their
// values are −1 and need not be read, which nearly halves the memory each product streams.
class LaplacianProduct {
  public:
    explicit LaplacianProduct(const SparseMatrix& laplacian);
    // Writes L·p into out and returns pᵀ·L·p.
    double operator()(const Eigen::VectorXd& p, Eigen::VectorXd& out) const;

  private:
    const SparseMatrix& laplacian_;
    Eigen::VectorXd diagonal_;
    std::vector<char> unit_;
};

class ConjugateGradient {
  public:
    // c must sum to zero. The preconditioner is set up here, once for all runs.
    ConjugateGradient(const SparseMatrix& laplacian, const Eigen::VectorXd& c, const CoreTree& tree,
                      Preconditioner preconditioner, double tolerance);

    // Iterates from the current potentials for at most `iterations` more steps; true once
    // the error bound of the current potentials is within the tolerance.
    bool run(int iterations);

    const Eigen::VectorXd& potentials() const { return x_; }
    int iterations() const { return iterations_; }
    double error_bound() const { return bound_; }

  private:
    // The checked bound of the current potentials; also replaces the recurrence's residual
    // by the true one, which keeps it from drifting away in long runs.
    double check();

    const SparseMatrix& laplacian_;
    LaplacianProduct product_;
    const Eigen::VectorXd& c_;
    const CoreTree& tree_;
    double tolerance_;
    std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&)> precondition_;
    Eigen::VectorXd x_;
    Eigen::VectorXd r_;
    int iterations_ = 0;
    double bound_ = std::numeric_limits<double>::infinity();
};

}  // namespace engine
