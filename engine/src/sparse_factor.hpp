// Sparse LDLᵀ factorisation of a core's Laplacian, for graphs whose factor stays small:
// computed once and applied to every right-hand side of the component's solve and
// refinement.
#pragma once

#include <memory>
#include <optional>

#include <Eigen/Core>

#include "laplacian.hpp"

namespace engine {

class SparseFactor {
  public:
    // The factorisation with the last node grounded; nothing when the factor would hold
    // too many entries or cannot be computed.
    static std::optional<SparseFactor> make(const SparseMatrix& laplacian);

    // Solves L·x = c (c summing to zero) with x's last entry zero.
    Eigen::VectorXd operator()(const Eigen::VectorXd& c) const;

  private:
    struct Factor;
    explicit SparseFactor(std::shared_ptr<const Factor> factor) : factor_(std::move(factor)) {}
    std::shared_ptr<const Factor> factor_;
};

}  // namespace engine
