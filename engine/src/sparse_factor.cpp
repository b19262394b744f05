#include "sparse_factor.hpp"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>

namespace engine {

namespace {

// The factor may hold at most this many entries per entry of the Laplacian.
constexpr double kFillBudget = 40.0;
// Refinement gains little after a few steps: the residual then stays at rounding level.
constexpr int kMaxRefinements = 4;

// Entries of the Cholesky factor of a symmetric pattern (lower triangle read), counted
// along the elimination tree; gives up, returning nothing, once `budget` is passed, so a
// hopeless factorisation costs no more than the budget to detect.
std::optional<std::size_t> factor_entries(const SparseMatrix& lower, std::size_t budget) {
    const int n = static_cast<int>(lower.cols());
    std::vector<int> parent(static_cast<std::size_t>(n), -1);
    std::vector<int> mark(static_cast<std::size_t>(n), -1);
    std::size_t entries = static_cast<std::size_t>(n);
    // Row k of the factor: walk up the tree from every i < k with A(k, i) ≠ 0.
    const SparseMatrix upper = lower.transpose();
    for (int k = 0; k < n; ++k) {
        mark[static_cast<std::size_t>(k)] = k;
        for (SparseMatrix::InnerIterator it(upper, k); it; ++it) {
            int i = it.row();
            if (i >= k) continue;
            while (mark[static_cast<std::size_t>(i)] != k) {
                if (parent[static_cast<std::size_t>(i)] == -1)
                    parent[static_cast<std::size_t>(i)] = k;
                mark[static_cast<std::size_t>(i)] = k;
                if (++entries > budget) return std::nullopt;
                i = parent[static_cast<std::size_t>(i)];
            }
        }
    }
    return entries;
}

// L without its last row and column, copied entry by entry: assigning the block expression
// takes Eigen's generic path, which cost a tenth of the factorisation at a million nodes.
SparseMatrix grounded_laplacian(const SparseMatrix& laplacian) {
    const int size = static_cast<int>(laplacian.cols()) - 1;
    SparseMatrix grounded(size, size);
    grounded.resizeNonZeros(laplacian.nonZeros());
    const int* from_outer = laplacian.outerIndexPtr();
    const int* from_inner = laplacian.innerIndexPtr();
    const double* from_values = laplacian.valuePtr();
    int* outer = grounded.outerIndexPtr();
    int* inner = grounded.innerIndexPtr();
    double* values = grounded.valuePtr();
    int entry = 0;
    for (int v = 0; v < size; ++v) {
        outer[v] = entry;
        for (int e = from_outer[v]; e < from_outer[v + 1]; ++e) {
            if (from_inner[e] == size) continue;
            inner[entry] = from_inner[e];
            values[entry++] = from_values[e];
        }
    }
    outer[size] = entry;
    grounded.resizeNonZeros(entry);
    return grounded;
}

}  // namespace

std::optional<FactorSolve> solve_by_factor(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                                           const CoreTree& tree, double tolerance) {
    // Grounding the last node removes the constant null space; the caller restores the mean.
    const int size = static_cast<int>(laplacian.cols()) - 1;
    const SparseMatrix grounded = grounded_laplacian(laplacian);
    Eigen::AMDOrdering<int> ordering;
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> permutation;
    ordering(grounded.selfadjointView<Eigen::Lower>(), permutation);
    SparseMatrix permuted(size, size);
    permuted.selfadjointView<Eigen::Lower>() =
        grounded.selfadjointView<Eigen::Lower>().twistedBy(permutation.inverse());
    const auto budget =
        static_cast<std::size_t>(kFillBudget * static_cast<double>(laplacian.nonZeros()));
    if (!factor_entries(permuted, budget)) return std::nullopt;

    Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>> factor(permuted);
    if (factor.info() != Eigen::Success) return std::nullopt;
    // The grounded node's own equation holds when the right-hand side sums to zero, so the
    // rounding of that sum is removed first.
    auto correction = [&](const Eigen::VectorXd& r) {
        const Eigen::VectorXd centred = r.array() - r.mean();
        Eigen::VectorXd dx = Eigen::VectorXd::Zero(laplacian.cols());
        dx.head(size) = permutation * factor.solve(permutation.inverse() * centred.head(size));
        return dx;
    };

    // Each step's correction, the factor's solution for the residual, also tightens the
    // step's error bound; a backward-stable solve of a badly conditioned system (a long
    // path) leaves a residual that the correction can still bring down.
    FactorSolve solve;
    solve.potentials = correction(c);
    Eigen::VectorXd r = residual(laplacian, c, solve.potentials);
    Eigen::VectorXd dx = correction(r);
    solve.error_bound = tree.error_bound(laplacian, r, dx);
    while (!(solve.error_bound <= tolerance) && solve.refinements < kMaxRefinements) {
        Eigen::VectorXd refined = solve.potentials + dx;
        Eigen::VectorXd refined_residual = residual(laplacian, c, refined);
        Eigen::VectorXd refined_dx = correction(refined_residual);
        const double bound = tree.error_bound(laplacian, refined_residual, refined_dx);
        if (!(bound < solve.error_bound)) break;
        solve.potentials = std::move(refined);
        dx = std::move(refined_dx);
        solve.error_bound = bound;
        ++solve.refinements;
    }
    solve.verified = solve.error_bound <= tolerance;
    return solve;
}

}  // namespace engine
