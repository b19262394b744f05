#include "iterative_solve.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>

#include "parallel.hpp"

namespace engine {

namespace {

// A check whose bound is above this part of the last one's has stalled.
constexpr double kStalled = 0.5;
// A few units of roundoff: the part of |L|·|x| that a residual computed in doubles keeps.
constexpr double kRoundoffFloor = 4.0 * std::numeric_limits<double>::epsilon();

}  // namespace

LaplacianProduct::LaplacianProduct(const WeightedGraph& graph)
    : graph_(graph), diagonal_(static_cast<Eigen::Index>(graph.size())), unit_(graph.size()) {
    parallel_for(diagonal_.size(), graph.neighbour.size(), [&](Eigen::Index v) {
        double degree = 0.0;
        bool unit = true;
        for (std::uint32_t e = graph.begin[v]; e < graph.begin[v + 1]; ++e) {
            degree += graph.conductance[e];
            unit = unit && graph.conductance[e] == 1.0;
        }
        diagonal_[v] = degree;
        unit_[static_cast<std::size_t>(v)] = unit;
    });
}

double LaplacianProduct::operator()(const Eigen::VectorXd& p, Eigen::VectorXd& out) const {
    const std::uint32_t* begin = graph_.begin.data();
    const std::uint32_t* neighbour = graph_.neighbour.data();
    const double* conductance = graph_.conductance.data();
    return parallel_sum(diagonal_.size(), graph_.neighbour.size(), [&](Eigen::Index v) {
        double sum = diagonal_[v] * p[v];
        if (unit_[static_cast<std::size_t>(v)]) {
            for (std::uint32_t e = begin[v]; e < begin[v + 1]; ++e) sum -= p[neighbour[e]];
        } else {
            for (std::uint32_t e = begin[v]; e < begin[v + 1]; ++e) {
                sum -= conductance[e] * p[neighbour[e]];
            }
        }
        out[v] = sum;
        return p[v] * sum;
    });
}

namespace {

// The preconditioner as a function of the residual; none for Jacobi's, which the iteration
// applies within its own pass over the vectors.
std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&)> make_preconditioner(
    const WeightedGraph& graph, const BoundSource& bound, Preconditioner kind) {
    switch (kind) {
        case Preconditioner::IncompleteCholesky: {
            using Factor = Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::AMDOrdering<int>>;
            auto factor = std::make_shared<Factor>(sparse_laplacian(graph));
            return [factor](const Eigen::VectorXd& r, Eigen::VectorXd& z) { z = factor->solve(r); };
        }
        case Preconditioner::SpanningTree:
            return [&tree = bound()](const Eigen::VectorXd& r, Eigen::VectorXd& z) {
                tree.solve(r, z);
            };
        case Preconditioner::Jacobi:
            break;
    }
    return {};
}

}  // namespace

ConjugateGradient::ConjugateGradient(const WeightedGraph& graph, BoundSource bound,
                                     Preconditioner preconditioner)
    : graph_(graph),
      product_(graph),
      bound_(std::move(bound)),
      precondition_(make_preconditioner(graph, bound_, preconditioner)) {
    if (!precondition_) inverse_ = product_.diagonal().cwiseInverse();
}

void ConjugateGradient::start(const Eigen::VectorXd& c, double first_check) {
    first_check_ = first_check;
    c_ = c;
    x_ = Eigen::VectorXd::Zero(c.size());
    r_ = c;
    last_bound_ = std::numeric_limits<double>::infinity();
}

double ConjugateGradient::check() {
    r_ = residual(graph_, c_, x_);
    last_bound_ = bound_()(r_);
    return last_bound_;
}

double ConjugateGradient::precondition(Eigen::VectorXd& z) const {
    const auto n = static_cast<Eigen::Index>(r_.size());
    if (precondition_) {
        precondition_(r_, z);
        return parallel_sum(n, graph_.neighbour.size(),
                            [&](Eigen::Index v) { return r_[v] * z[v]; });
    }
    return parallel_sum(n, graph_.neighbour.size(), [&](Eigen::Index v) {
        z[v] = r_[v] * inverse_[v];
        return r_[v] * z[v];
    });
}

double ConjugateGradient::advance(double step, const Eigen::VectorXd& p, const Eigen::VectorXd& lp,
                                  Eigen::VectorXd& z) {
    const auto n = static_cast<Eigen::Index>(x_.size());
    if (precondition_) {
        parallel_for(n, graph_.neighbour.size(), [&](Eigen::Index v) {
            x_[v] += step * p[v];
            r_[v] -= step * lp[v];
        });
        return precondition(z);
    }
    // One pass over the vectors instead of several: they are far larger than the caches.
    return parallel_sum(n, graph_.neighbour.size(), [&](Eigen::Index v) {
        x_[v] += step * p[v];
        r_[v] -= step * lp[v];
        z[v] = r_[v] * inverse_[v];
        return r_[v] * z[v];
    });
}

bool ConjugateGradient::run(int iterations, double target) {
    const std::size_t entries = graph_.neighbour.size();
    const auto n = static_cast<Eigen::Index>(x_.size());
    // Between two checks the residual falls tenfold at least: a bound that does not even
    // halve has met the rounding of doubles.
    auto done = [&] {
        const double before = last_bound_;
        const double bound = check();
        return bound <= target || bound > kStalled * before;
    };
    Eigen::VectorXd z(n), p(n), next_p(n), lp(n);
    double rz = precondition(z);
    p = z;
    // The next direction, from the one before kept apart; returns ‖r‖², read in the same pass.
    auto turn = [&](double ratio) {
        return parallel_sum(n, entries, [&](Eigen::Index v) {
            next_p[v] = z[v] + ratio * p[v];
            return r_[v] * r_[v];
        });
    };
    // The bound is checked whenever the residual has fallen below a level: at first a level
    // at which well-mixed graphs usually pass, then one set from how far the last bound
    // was from the target.
    // No level is set below the residual that rounding alone leaves, about the unit
    // roundoff times |L|·|x|: the recurrence's residual falls below it, the true one does not,
    // and the check there shows the stall.
    const double largest_degree = product_.diagonal().maxCoeff();
    auto next_level = [&] {
        const double floor = kRoundoffFloor * 2.0 * largest_degree * x_.cwiseAbs().maxCoeff() *
                             std::sqrt(static_cast<double>(n));
        return std::max(floor, r_.norm() * (std::isfinite(last_bound_)
                                                ? std::clamp(0.5 * target / last_bound_, 1e-3, 0.1)
                                                : first_check_));
    };
    double level = next_level();
    for (int k = 0; k < iterations; ++k) {
        const double curvature = product_(p, lp);
        if (!(curvature > 0.0)) break;
        const double step = rz / curvature;
        double next = advance(step, p, lp, z);
        const double norm = std::sqrt(turn(next / rz));
        ++iterations_;
        if (!std::isfinite(norm)) break;
        if (norm <= level) {
            if (done()) return true;
            level = next_level();
            // The check replaced the residual by the true one, which the direction follows.
            next = precondition(z);
            turn(next / rz);
        }
        p.swap(next_p);
        rz = next;
    }
    return check() <= target;
}

}  // namespace engine
