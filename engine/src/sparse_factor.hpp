// Sparse LDLᵀ factorisation of a core's Laplacian, for graphs whose factor stays small.
#pragma once

#include <optional>

#include <Eigen/Core>

#include "core_tree.hpp"
#include "laplacian.hpp"

namespace engine {

struct FactorSolve {
    Eigen::VectorXd potentials;
    // Refinement steps taken after the first solve.
    int refinements = 0;
    double error_bound = 0.0;
    bool verified = false;
};

// Solves L·x = c (c summing to zero) by the factorisation with the last node grounded, then
// refines with the same factor while the error bound is above the tolerance and still
// falling. Nothing when the factor would hold too many entries or cannot be computed.
std::optional<FactorSolve> solve_by_factor(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                                           const CoreTree& tree, double tolerance);

}  // namespace engine
