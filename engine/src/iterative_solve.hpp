// Preconditioned conjugate gradient on a core's Laplacian, stopped by the error check.
#pragma once

#include <functional>
#include <limits>

#include <Eigen/Core>

#include "core_tree.hpp"
#include "laplacian.hpp"

namespace engine {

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
