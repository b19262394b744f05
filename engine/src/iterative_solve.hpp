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

// The error bound of a graph, asked for when it is first needed: it may still be growing on
// another thread until then.
using BoundSource = std::function<const ErrorBound&()>;

// L·p read straight from the graph's rows. The rows whose arcs all have conductance 1 (every
// row of a graph read from a file, unless arcs were merged or chains contracted) are read
// without their values, which nearly halves the memory each product streams.
class LaplacianProduct {
  public:
    // The graph must outlive this object.
    explicit LaplacianProduct(const WeightedGraph& graph);
    // Writes L·p into out and returns pᵀ·L·p.
    double operator()(const Eigen::VectorXd& p, Eigen::VectorXd& out) const;
    // L's diagonal: each node's degree.
    const Eigen::VectorXd& diagonal() const { return diagonal_; }

  private:
    const WeightedGraph& graph_;
    Eigen::VectorXd diagonal_;
    std::vector<char> unit_;
};

class ConjugateGradient {
  public:
    // The preconditioner is set up here, once for every right-hand side. The graph must
    // outlive this object.
    ConjugateGradient(const WeightedGraph& graph, BoundSource bound, Preconditioner preconditioner);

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
    // z = M⁻¹·r for the preconditioner M; returns rᵀz.
    double precondition(Eigen::VectorXd& z) const;
    // x += step·p and r −= step·lp, then z = M⁻¹·r; returns rᵀz. With Jacobi's
    // preconditioner all in one pass.
    double advance(double step, const Eigen::VectorXd& p, const Eigen::VectorXd& lp,
                   Eigen::VectorXd& z);

    const WeightedGraph& graph_;
    LaplacianProduct product_;
    BoundSource bound_;
    // Any preconditioner but Jacobi's, whose inverse diagonal is kept instead.
    std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&)> precondition_;
    Eigen::VectorXd inverse_;
    Eigen::VectorXd c_;
    Eigen::VectorXd x_;
    Eigen::VectorXd r_;
    int iterations_ = 0;
    double first_check_ = 0.0;
    double last_bound_ = std::numeric_limits<double>::infinity();
};

}  // namespace engine
