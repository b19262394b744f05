#include "engine/solver.hpp"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>
#include <Eigen/SVD>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace engine {

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// Components up to this size are solved densely: there the decomposition costs at most
// about a tenth of a second and is the most robust method.
constexpr std::size_t kDenseLimit = 400;
// The iterative solve stops at this relative residual ‖L·x − c‖ / ‖c‖.
constexpr double kTolerance = 1e-13;
// The accepted relative residual of any sparse result.
constexpr double kAcceptedResidual = 1e-12;
// Singular values of at most this are taken as zero: the Laplacian's constant null space.
constexpr double kSingularThreshold = 1e-10;
// Well-mixed graphs converge in a few dozen iterations; a graph that needs more is
// path-like, and a factorisation serves it better when its fill stays modest.
constexpr int kQuickIterations = 60;
// The iterative solve's last resort, for graphs whose factor would be too large.
constexpr int kMaxIterations = 20'000;
// The factor may hold at most this many entries per entry of the Laplacian.
constexpr double kFillBudget = 40.0;

Eigen::VectorXd net_inflow(std::size_t n, const std::vector<LocalArc>& arcs) {
    Eigen::VectorXd c = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(n));
    for (const LocalArc& arc : arcs) {
        c[arc.head] += arc.flow;
        c[arc.tail] -= arc.flow;
    }
    return c;
}

Eigen::MatrixXd dense_laplacian(std::size_t n, const std::vector<LocalArc>& arcs) {
    const auto size = static_cast<Eigen::Index>(n);
    Eigen::MatrixXd laplacian = Eigen::MatrixXd::Zero(size, size);
    for (const LocalArc& arc : arcs) {
        laplacian(arc.head, arc.head) += 1.0;
        laplacian(arc.tail, arc.tail) += 1.0;
        laplacian(arc.head, arc.tail) -= 1.0;
        laplacian(arc.tail, arc.head) -= 1.0;
    }
    return laplacian;
}

// The Laplacian in compressed columns, built by counting rather than from triplets: for a
// million nodes this halves the time and the peak memory.
SparseMatrix sparse_laplacian(std::size_t n, const std::vector<LocalArc>& arcs) {
    std::vector<int> degree(n, 0);
    for (const LocalArc& arc : arcs) {
        ++degree[arc.head];
        ++degree[arc.tail];
    }
    std::vector<int> start(n + 1, 0);
    for (std::size_t v = 0; v < n; ++v) start[v + 1] = start[v] + degree[v] + 1;
    std::vector<int> rows(static_cast<std::size_t>(start[n]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t v = 0; v < n; ++v) rows[fill[v]++] = static_cast<int>(v);
    for (const LocalArc& arc : arcs) {
        rows[fill[arc.head]++] = static_cast<int>(arc.tail);
        rows[fill[arc.tail]++] = static_cast<int>(arc.head);
    }

    SparseMatrix laplacian(static_cast<int>(n), static_cast<int>(n));
    std::vector<int> outer(n + 1, 0);
    std::vector<int> inner;
    std::vector<double> values;
    inner.reserve(rows.size());
    values.reserve(rows.size());
    for (std::size_t v = 0; v < n; ++v) {
        auto first = rows.begin() + start[v];
        auto last = rows.begin() + start[v + 1];
        std::sort(first, last);
        for (auto it = first; it != last;) {
            auto run_end = std::find_if(it, last, [&](int r) { return r != *it; });
            const auto count = static_cast<double>(run_end - it);
            inner.push_back(*it);
            values.push_back(*it == static_cast<int>(v) ? static_cast<double>(degree[v]) : -count);
            it = run_end;
        }
        outer[v + 1] = static_cast<int>(inner.size());
    }
    laplacian.resizeNonZeros(static_cast<Eigen::Index>(inner.size()));
    std::copy(outer.begin(), outer.end(), laplacian.outerIndexPtr());
    std::copy(inner.begin(), inner.end(), laplacian.innerIndexPtr());
    std::copy(values.begin(), values.end(), laplacian.valuePtr());
    return laplacian;
}

double relative_residual(const SparseMatrix& laplacian, const Eigen::VectorXd& x,
                         const Eigen::VectorXd& c) {
    const double norm = c.norm();
    const double residual = (laplacian * x - c).norm();
    return norm == 0.0 ? residual : residual / norm;
}

void subtract_mean(Eigen::VectorXd& x) { x.array() -= x.mean(); }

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

std::optional<Eigen::VectorXd> solve_by_cholesky(const SparseMatrix& laplacian,
                                                 const Eigen::VectorXd& c) {
    // Grounding the last node removes the constant null space; the mean is restored later.
    const int size = static_cast<int>(laplacian.cols()) - 1;
    SparseMatrix grounded = laplacian.topLeftCorner(size, size);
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
    const Eigen::VectorXd rhs = permutation.inverse() * c.head(size);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(laplacian.cols());
    x.head(size) = permutation * factor.solve(rhs);
    return x;
}

Eigen::VectorXd solve_by_conjugate_gradient(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                                            const Eigen::VectorXd& start, int iterations) {
    Eigen::ConjugateGradient<SparseMatrix, Eigen::Lower | Eigen::Upper,
                             Eigen::DiagonalPreconditioner<double>>
        cg;
    cg.setTolerance(kTolerance);
    cg.setMaxIterations(iterations);
    cg.compute(laplacian);
    return cg.solveWithGuess(c, start);
}

std::vector<double> to_vector(const Eigen::VectorXd& x) { return {x.data(), x.data() + x.size()}; }

// The threads Eigen's products may use while one component is solved.
class EigenThreads {
  public:
    explicit EigenThreads(int count) { Eigen::setNbThreads(count); }
    ~EigenThreads() { Eigen::setNbThreads(1); }
    EigenThreads(const EigenThreads&) = delete;
    EigenThreads& operator=(const EigenThreads&) = delete;
};

// Only a large system repays waking threads at every iteration; on a busy machine idle
// threads cost more than they give, so at most half the cores are asked for.
int product_threads(const SparseMatrix& laplacian) {
    constexpr Eigen::Index kEntriesPerThread = 1'000'000;
    const auto wanted = static_cast<int>(laplacian.nonZeros() / kEntriesPerThread);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(wanted, cores / 2), 1, 8);
}

// Whether the graph spreads out slowly from its first node: a breadth-first search that
// meets many levels within its first few thousand nodes has found a long, thin graph, on
// which the iterative solve needs about as many iterations as the graph is long. The search
// stops after a few thousand nodes whatever the size of the graph.
bool looks_path_like(const SparseMatrix& laplacian) {
    constexpr std::size_t kSampledNodes = 20'000;
    constexpr int kLongLevels = 50;
    const auto n = static_cast<std::size_t>(laplacian.cols());
    std::vector<int> level(n, -1);
    std::vector<int> queue{0};
    level[0] = 0;
    for (std::size_t front = 0; front < queue.size() && queue.size() < kSampledNodes; ++front) {
        const int v = queue[front];
        if (level[static_cast<std::size_t>(v)] >= kLongLevels) return true;
        for (SparseMatrix::InnerIterator it(laplacian, v); it; ++it) {
            auto& seen = level[static_cast<std::size_t>(it.row())];
            if (seen < 0) {
                seen = level[static_cast<std::size_t>(v)] + 1;
                queue.push_back(it.row());
            }
        }
    }
    return false;
}

std::vector<double> solve_sparse(std::size_t n, const std::vector<LocalArc>& arcs,
                                 std::optional<SolveMethod> method) {
    const SparseMatrix laplacian = sparse_laplacian(n, arcs);
    const EigenThreads threads(product_threads(laplacian));
    Eigen::VectorXd c = net_inflow(n, arcs);
    // The net inflows of a component sum to zero; removing the rounding left keeps the system
    // consistent, which the iterative solve on the singular Laplacian relies on.
    c.array() -= c.mean();
    auto converged = [&](Eigen::VectorXd& x) {
        subtract_mean(x);
        return method || relative_residual(laplacian, x, c) <= kAcceptedResidual;
    };

    Eigen::VectorXd x = Eigen::VectorXd::Zero(c.size());
    if (method == SolveMethod::ConjugateGradient || (!method && !looks_path_like(laplacian))) {
        x = solve_by_conjugate_gradient(laplacian, c, x,
                                        method ? kMaxIterations : kQuickIterations);
        if (converged(x)) return to_vector(x);
    }
    // A direct solve is backward stable: on a long path, whose Laplacian is badly conditioned,
    // its residual is larger than any iteration could reach, and it is still the best answer.
    if (auto factored = solve_by_cholesky(laplacian, c)) {
        subtract_mean(*factored);
        return to_vector(*factored);
    }
    x = solve_by_conjugate_gradient(laplacian, c, x, kMaxIterations);
    subtract_mean(x);
    return to_vector(x);
}

}  // namespace

Eigen::VectorXd solve_potentials_svd(const Eigen::MatrixXd& laplacian, const Eigen::VectorXd& c) {
    Eigen::BDCSVD<Eigen::MatrixXd> svd(laplacian, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::VectorXd inverse = svd.singularValues();
    for (Eigen::Index k = 0; k < inverse.size(); ++k) {
        inverse[k] = inverse[k] > kSingularThreshold ? 1.0 / inverse[k] : 0.0;
    }
    return svd.matrixV() * (inverse.asDiagonal() * (svd.matrixU().transpose() * c));
}

std::vector<double> solve_component(std::size_t n, const std::vector<LocalArc>& arcs,
                                    std::optional<SolveMethod> method) {
    const bool finite = std::all_of(arcs.begin(), arcs.end(),
                                    [](const LocalArc& arc) { return std::isfinite(arc.flow); });
    if (!finite) {
        // Any infinite or undefined flow reaches every potential through the decomposition.
        return std::vector<double>(n, std::numeric_limits<double>::quiet_NaN());
    }
    const bool dense = method ? *method == SolveMethod::Dense : n <= kDenseLimit;
    if (dense) {
        const EigenThreads threads(1);
        return to_vector(solve_potentials_svd(dense_laplacian(n, arcs), net_inflow(n, arcs)));
    }
    return solve_sparse(n, arcs, method);
}

}  // namespace engine
