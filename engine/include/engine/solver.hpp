// Minimum-norm least-squares potentials of one connected component from its arcs.
//
// The normal equations of "potential(head) − potential(tail) = flow" are L·x = c, with L
// the graph Laplacian and c the net flow into each node; x is the solution whose entries sum
// to zero. The incidence matrix is never built: L and c come straight from the arc list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

namespace engine {

// An arc between local node positions (0 .. n−1) of one component.
struct LocalArc {
    std::uint32_t head;
    std::uint32_t tail;
    double flow;
};

// Which method solved a component.
enum class SolveMethod { Dense, Cholesky, ConjugateGradient };

// Potentials of a connected component of n nodes; the method is chosen by size and by the
// fill its Cholesky factor would have unless `method` is given. Non-finite flows give
// not-a-number potentials.
std::vector<double> solve_component(std::size_t n, const std::vector<LocalArc>& arcs,
                                    std::optional<SolveMethod> method = std::nullopt);

// Dense path: singular value decomposition of the Laplacian N, singular values of at most
// 1e-10 treated as zero; x = V·Σ⁺·Uᵀ·c.
Eigen::VectorXd solve_potentials_svd(const Eigen::MatrixXd& laplacian, const Eigen::VectorXd& c);

}  // namespace engine
