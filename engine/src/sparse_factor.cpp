#include "sparse_factor.hpp"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>

namespace engine {

namespace {

// The factor may hold at most this many entries per entry of the Laplacian.
constexpr double kFillBudget = 40.0;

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
// takes Eigen's generic path, which is far slower on large graphs.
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

struct SparseFactor::Factor {
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> permutation;
    Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>> ldlt;
};

std::optional<SparseFactor> SparseFactor::make(const SparseMatrix& laplacian) {
    // Grounding the last node removes the constant null space; the caller restores the mean.
    const int size = static_cast<int>(laplacian.cols()) - 1;
    const SparseMatrix grounded = grounded_laplacian(laplacian);
    auto factor = std::make_shared<Factor>();
    Eigen::AMDOrdering<int> ordering;
    ordering(grounded.selfadjointView<Eigen::Lower>(), factor->permutation);
    SparseMatrix permuted(size, size);
    permuted.selfadjointView<Eigen::Lower>() =
        grounded.selfadjointView<Eigen::Lower>().twistedBy(factor->permutation.inverse());
    const auto budget =
        static_cast<std::size_t>(kFillBudget * static_cast<double>(laplacian.nonZeros()));
    if (!factor_entries(permuted, budget)) return std::nullopt;
    factor->ldlt.compute(permuted);
    if (factor->ldlt.info() != Eigen::Success) return std::nullopt;
    return SparseFactor(std::move(factor));
}

Eigen::VectorXd SparseFactor::operator()(const Eigen::VectorXd& c) const {
    // The grounded node's own equation holds because c sums to zero.
    const Eigen::Index size = c.size() - 1;
    Eigen::VectorXd x = Eigen::VectorXd::Zero(c.size());
    x.head(size) =
        factor_->permutation * factor_->ldlt.solve(factor_->permutation.inverse() * c.head(size));
    return x;
}

}  // namespace engine
