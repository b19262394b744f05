// The singular value decomposition, alone in this file: it is by far the slowest code of the
// engine to compile.
#include <Eigen/SVD>

#include "engine/solver.hpp"

namespace engine {

namespace {

// Singular values of at most this are taken as zero: the Laplacian's constant null space.
constexpr double kSingularThreshold = 1e-10;

}  // namespace

Eigen::VectorXd solve_potentials_svd(const Eigen::MatrixXd& laplacian, const Eigen::VectorXd& c) {
    Eigen::BDCSVD<Eigen::MatrixXd> svd(laplacian, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::VectorXd inverse = svd.singularValues();
    for (Eigen::Index k = 0; k < inverse.size(); ++k) {
        inverse[k] = inverse[k] > kSingularThreshold ? 1.0 / inverse[k] : 0.0;
    }
    return svd.matrixV() * (inverse.asDiagonal() * (svd.matrixU().transpose() * c));
}

}  // namespace engine
