// The approximate solve of a core's system L·x = c, by the first method that serves the core:
// the inner step of every pass of a component's solve and refinement. Its results are not
// trusted: the caller checks them against the whole component's own system.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "dense_solve.hpp"
#include "error_bound.hpp"
#include "iterative_solve.hpp"
#include "laplacian.hpp"
#include "solve_knobs.hpp"
#include "sparse_factor.hpp"

namespace engine {

class CoreSolve {
  public:
    // The core must outlive this object.
    CoreSolve(const WeightedGraph& core, const SolveKnobs& knobs);

    // The core's error bound, when the caller has one (the core is the whole component);
    // otherwise one is grown when the iterative method needs it. What it gives must outlive
    // this object.
    void share_bound(BoundSource bound) { shared_bound_ = std::move(bound); }

    // Potentials x with L·x ≈ c (c summing to zero). The iterative method stops once its
    // own bound is within `target` or stops falling; one that runs out of iterations first
    // hands over to the next method. Nothing when no method is left.
    // `refining`: c is the residual of potentials already close, whose correction needs far
    // less relative accuracy than a first solve.
    std::optional<Eigen::VectorXd> operator()(const Eigen::VectorXd& c, double target,
                                              bool refining);

    // Gives up the current method, after the caller saw its refinement stall; false when
    // none is left.
    bool next_method();

    SolveMethod method() const;
    // Conjugate gradient iterations over all solves.
    int iterations() const { return iterative_ ? iterative_->iterations() : 0; }

  private:
    // Each method's solve; nothing when the method cannot serve this core or right-hand side.
    std::optional<Eigen::VectorXd> dense(const Eigen::VectorXd& c);
    std::optional<Eigen::VectorXd> factored(const Eigen::VectorXd& c);
    std::optional<Eigen::VectorXd> iterate(const Eigen::VectorXd& c, bool resume, double target,
                                           bool refining);
    // The shared bound, or else the core's own, grown when first asked for.
    const ErrorBound& bound();

    const WeightedGraph& core_;
    BoundSource shared_bound_;
    Preconditioner preconditioner_;
    std::vector<SolveMethod> methods_;
    std::size_t current_ = 0;
    std::optional<DenseSolve> dense_;
    std::optional<SparseFactor> factor_;
    std::optional<ErrorBound> own_bound_;
    std::optional<ConjugateGradient> iterative_;
};

}  // namespace engine
