// The dense path for small cores: the eigen-decomposition of the Laplacian, computed once and
// applied to every right-hand side of the component's solve and refinement.
#pragma once

#include <Eigen/Core>

namespace engine {

class DenseSolve {
  public:
    explicit DenseSolve(const Eigen::MatrixXd& laplacian);

    // x = V·Λ⁺·Vᵀ·c, eigenvalues of at most 1e-10 in magnitude taken as zero: the
    // minimum-norm solution, mean zero.
    Eigen::VectorXd operator()(const Eigen::VectorXd& c) const;

  private:
    Eigen::MatrixXd vectors_;
    Eigen::VectorXd inverse_;
};

}  // namespace engine
