// Preconditioned conjugate gradient on a core's Laplacian, stopped by the error bound.
#pragma once

#include <functional>
#include <limits>
#include <vector>

#include <Eigen/Core>

#include "error_bound.hpp"
#include "laplacian.hpp"
#include "solve_knobs.hpp"

namespace engine {

// L·p, reading only the pattern of the columns whose arcs all have conductance 1 (every
// column of a graph read from a file, unless arcs were merged or chains contracted): their
// values are −1 and need not be read, which nearly halves the memory each product streams.
class LaplacianProduct {
  public:
    explicit LaplacianProduct(const SparseMatrix& laplacian);
    // Writes L·p into out and returns pᵀ·L·p.
    double operator()(const Eigen::VectorXd& p, Eigen::VectorXd& out) const;
    double largest_degree() const;

  private:
    const SparseMatrix& laplacian_;
    Eigen::VectorXd diagonal_;
    std::vector<char> unit_;
};

class ConjugateGradient {
  public:
    // The preconditioner is set up here, once for every right-hand side.
    ConjugateGradient(const SparseMatrix& laplacian, const ErrorBound& bound,
                      Preconditioner preconditioner);

    // Starts from zero potentials on L·x = c; c must sum to zero. The bound is first checked
    // once the residual has fallen to `first_check` of its start.
    void start(const Eigen::VectorXd& c, double first_check);

    // Iterates from the current potentials for at most `iterations` more steps; true once
    // the error bound of the current potentials is within `target`, or once it stops falling
    // (the rounding of doubles is reached, and refinement must go on from there).
    bool run(int iterations, double target);

    const Eigen::VectorXd& potentials() const { return x_; }
    int iterations() const { return iterations_; }

  private:
    // The checked bound of the current potentials; also replaces the recurrence's residual
    // by the true one, which keeps it from drifting away in long runs.
    double check();

    const SparseMatrix& laplacian_;
    LaplacianProduct product_;
    const ErrorBound& bound_;
    std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&)> precondition_;
    Eigen::VectorXd c_;
    Eigen::VectorXd x_;
    Eigen::VectorXd r_;
    int iterations_ = 0;
    double first_check_ = 0.0;
    double last_bound_ = std::numeric_limits<double>::infinity();
};

}  // namespace engine
