// The symmetric eigen-solver, alone in this file: it is the slowest code of the engine to
// compile. For a symmetric positive semidefinite matrix such as a Laplacian the eigenvalues
// are the singular values, so this is the singular value decomposition's solution, at two
// thirds of its cost to run and a fifth of its cost to compile.
#include "dense_solve.hpp"

#include <cmath>

#include <Eigen/Eigenvalues>

namespace engine {

namespace {

// Eigenvalues of at most this are taken as zero: the Laplacian's constant null space.
constexpr double kSingularThreshold = 1e-10;

}  // namespace

DenseSolve::DenseSolve(const Eigen::MatrixXd& laplacian) {
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> decomposition(laplacian);
    vectors_ = decomposition.eigenvectors();
    inverse_ = decomposition.eigenvalues();
    for (Eigen::Index k = 0; k < inverse_.size(); ++k) {
        inverse_[k] = std::fabs(inverse_[k]) > kSingularThreshold ? 1.0 / inverse_[k] : 0.0;
    }
}

Eigen::VectorXd DenseSolve::operator()(const Eigen::VectorXd& c) const {
    return vectors_ * (inverse_.asDiagonal() * (vectors_.transpose() * c));
}

}  // namespace engine
