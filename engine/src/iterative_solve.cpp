#include "iterative_solve.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>

namespace engine {

namespace {

// The relative residual of the first check.
constexpr double kFirstCheck = 1e-11;

}  // namespace

LaplacianProduct::LaplacianProduct(const SparseMatrix& laplacian)
    : laplacian_(laplacian),
      diagonal_(laplacian.diagonal()),
      unit_(static_cast<std::size_t>(laplacian.cols()), 1) {
    const Eigen::Index n = laplacian.cols();
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(Eigen::nbThreads()) if (n > 100'000)
#endif
    for (Eigen::Index v = 0; v < n; ++v) {
        for (SparseMatrix::InnerIterator it(laplacian, v); it; ++it) {
            if (it.row() != v && it.value() != -1.0) unit_[static_cast<std::size_t>(v)] = 0;
        }
    }
}

double LaplacianProduct::operator()(const Eigen::VectorXd& p, Eigen::VectorXd& out) const {
    // L is symmetric, so each column is also the row that gives one entry of the product.
    const int* outer = laplacian_.outerIndexPtr();
    const int* inner = laplacian_.innerIndexPtr();
    const double* values = laplacian_.valuePtr();
    const auto n = static_cast<int>(laplacian_.cols());
    double curvature = 0.0;
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(Eigen::nbThreads()) \
    reduction(+ : curvature) if (n > 100'000)
#endif
    for (int v = 0; v < n; ++v) {
        double sum = diagonal_[v] * p[v];
        if (unit_[static_cast<std::size_t>(v)]) {
            for (int e = outer[v]; e < outer[v + 1]; ++e) {
                if (inner[e] != v) sum -= p[inner[e]];
            }
        } else {
            for (int e = outer[v]; e < outer[v + 1]; ++e) {
                if (inner[e] != v) sum += values[e] * p[inner[e]];
            }
        }
        out[v] = sum;
        curvature += p[v] * sum;
    }
    return curvature;
}

namespace {

std::function<void(const Eigen::VectorXd&, Eigen::VectorXd&)> make_preconditioner(
    const SparseMatrix& laplacian, const CoreTree& tree, Preconditioner kind) {
    switch (kind) {
        case Preconditioner::IncompleteCholesky: {
            using Factor = Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::AMDOrdering<int>>;
            auto factor = std::make_shared<Factor>(laplacian);
            return [factor](const Eigen::VectorXd& r, Eigen::VectorXd& z) { z = factor->solve(r); };
        }
        case Preconditioner::SpanningTree:
            return [&tree](const Eigen::VectorXd& r, Eigen::VectorXd& z) { tree.solve(r, z); };
        case Preconditioner::Jacobi:
            break;
    }
    const Eigen::VectorXd inverse = laplacian.diagonal().cwiseInverse();
    return [inverse](const Eigen::VectorXd& r, Eigen::VectorXd& z) { z = r.cwiseProduct(inverse); };
}

}  // namespace

ConjugateGradient::ConjugateGradient(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                                     const CoreTree& tree, Preconditioner preconditioner,
                                     double tolerance)
    : laplacian_(laplacian),
      product_(laplacian),
      c_(c),
      tree_(tree),
      tolerance_(tolerance),
      precondition_(make_preconditioner(laplacian, tree, preconditioner)),
      x_(Eigen::VectorXd::Zero(c.size())),
      r_(c) {}

double ConjugateGradient::check() {
    r_ = residual(laplacian_, c_, x_);
    bound_ = tree_.error_bound(r_);
    return bound_;
}

bool ConjugateGradient::run(int iterations) {
    Eigen::VectorXd z(x_.size()), p(x_.size()), lp(x_.size());
    precondition_(r_, z);
    p = z;
    double rz = r_.dot(z);
    // The bound is checked whenever the residual has fallen below a level: at first a level
    // at which well-mixed graphs usually pass, then one set from how far the last bound
    // was from the tolerance.
    auto next_level = [&] {
        return r_.norm() * (std::isfinite(bound_) ? std::clamp(0.5 * tolerance_ / bound_, 1e-3, 0.1)
                                                  : kFirstCheck);
    };
    double level = next_level();
    for (int k = 0; k < iterations; ++k) {
        const double curvature = product_(p, lp);
        if (!(curvature > 0.0)) break;
        const double step = rz / curvature;
        // One pass over the vectors instead of three: they are far larger than the caches.
        double squares = 0.0;
        const auto n = static_cast<int>(x_.size());
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(Eigen::nbThreads()) \
    reduction(+ : squares) if (n > 100'000)
#endif
        for (int v = 0; v < n; ++v) {
            x_[v] += step * p[v];
            r_[v] -= step * lp[v];
            squares += r_[v] * r_[v];
        }
        ++iterations_;
        const double norm = std::sqrt(squares);
        if (!std::isfinite(norm)) break;
        if (norm <= level) {
            if (check() <= tolerance_) return true;
            level = next_level();
        }
        precondition_(r_, z);
        const double next = r_.dot(z);
        const double ratio = next / rz;
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(Eigen::nbThreads()) if (n > 100'000)
#endif
        for (int v = 0; v < n; ++v) p[v] = z[v] + ratio * p[v];
        rz = next;
    }
    return check() <= tolerance_;
}

}  // namespace engine
