#include "iterative_solve.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>

namespace engine {

namespace {

using RowMajorView = Eigen::Map<const Eigen::SparseMatrix<double, Eigen::RowMajor, int>>;

// L is symmetric, so its columns read as rows: products over rows run on several threads.
Eigen::VectorXd product(const SparseMatrix& laplacian, const Eigen::VectorXd& p) {
    const RowMajorView rows(laplacian.rows(), laplacian.cols(), laplacian.nonZeros(),
                            laplacian.outerIndexPtr(), laplacian.innerIndexPtr(),
                            laplacian.valuePtr());
    return rows * p;
}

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
    if (check() <= tolerance_) return true;
    Eigen::VectorXd z, p, lp;
    precondition_(r_, z);
    p = z;
    double rz = r_.dot(z);
    // The bound is checked whenever the residual has fallen below a level; after a failed
    // check the next level is set from how far the bound still is from the tolerance.
    double level = r_.norm() * std::clamp(0.5 * tolerance_ / bound_, 1e-12, 0.1);
    for (int k = 0; k < iterations; ++k) {
        lp = product(laplacian_, p);
        const double curvature = p.dot(lp);
        if (!(curvature > 0.0)) break;
        const double step = rz / curvature;
        x_ += step * p;
        r_ -= step * lp;
        ++iterations_;
        const double norm = r_.norm();
        if (!std::isfinite(norm)) break;
        if (norm <= level) {
            if (check() <= tolerance_) return true;
            level = r_.norm() * std::clamp(0.5 * tolerance_ / bound_, 1e-3, 0.1);
        }
        precondition_(r_, z);
        const double next = r_.dot(z);
        p = z + (next / rz) * p;
        rz = next;
    }
    return check() <= tolerance_;
}

}  // namespace engine
