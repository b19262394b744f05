#include "engine/solver.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "alongside.hpp"
#include "core_tree.hpp"
#include "iterative_solve.hpp"
#include "laplacian.hpp"
#include "reduction.hpp"
#include "sparse_factor.hpp"

namespace engine {

namespace {

// Cores up to this size are solved densely: the most robust method, while its cubic cost is
// still small (BENCHMARKS.md has its time at this size).
constexpr std::size_t kDenseLimit = 400;
// Well-mixed graphs converge in a few dozen iterations; a graph that needs more is
// path-like, and a factorisation serves it better when its fill stays modest.
constexpr int kQuickIterations = 200;
// The iterative solve's last resort, for graphs whose factor would be too large.
constexpr int kMaxIterations = 20'000;
// Below this many nodes a stage is not worth a thread of its own.
constexpr std::size_t kNodesWorthAThread = 20'000;
// Where no potential is printed wrong, an error of this size leaves the 4th decimal alone.
constexpr double kPrintedError = 1e-6;

// The threads Eigen's products may use while one component is solved.
class EigenThreads {
  public:
    explicit EigenThreads(int count) { Eigen::setNbThreads(count); }
    ~EigenThreads() { Eigen::setNbThreads(1); }
    EigenThreads(const EigenThreads&) = delete;
    EigenThreads& operator=(const EigenThreads&) = delete;
};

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

// The methods to try on a core, in order, each taken only when the one before fails.
std::vector<SolveMethod> methods_for(const SparseMatrix& laplacian, const SolveOptions& options) {
    if (options.method) return {*options.method};
    if (static_cast<std::size_t>(laplacian.cols()) <= kDenseLimit) {
        return {SolveMethod::Dense, SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
    }
    if (looks_path_like(laplacian)) return {SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
    return {SolveMethod::ConjugateGradient, SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
}

struct CoreSolve {
    Eigen::VectorXd potentials;
    SolveMethod method = SolveMethod::Reduced;
    int iterations = 0;
    double error_bound = 0.0;
};

std::optional<CoreSolve> solve_core(const WeightedGraph& core, Eigen::VectorXd c,
                                    const SolveOptions& options) {
    if (core.size() == 1) return CoreSolve{Eigen::VectorXd::Zero(1)};
    // The net inflows of a component sum to zero; removing the rounding left keeps the system
    // consistent, which every method below relies on.
    c.array() -= c.mean();
    // The check's tree is grown while the Laplacian is built and the method chosen.
    std::future<CoreTree> growing =
        alongside(core.size() >= kNodesWorthAThread, [&core] { return CoreTree(core); });
    const SparseMatrix laplacian = sparse_laplacian(core);
    const EigenThreads threads(worker_threads(static_cast<std::size_t>(laplacian.nonZeros())));
    const std::vector<SolveMethod> methods = methods_for(laplacian, options);
    const CoreTree tree = growing.get();
    std::optional<ConjugateGradient> iterative;
    for (SolveMethod method : methods) {
        switch (method) {
            case SolveMethod::Reduced:
                break;
            case SolveMethod::Dense: {
                const EigenThreads one(1);
                Eigen::VectorXd x = solve_potentials_svd(dense_laplacian(core), c);
                const double bound = tree.error_bound(residual(laplacian, c, x));
                if (bound <= options.tolerance) return CoreSolve{std::move(x), method, 0, bound};
                break;
            }
            case SolveMethod::Cholesky: {
                auto factored = solve_by_factor(laplacian, c, tree, options.tolerance);
                if (factored && factored->verified) {
                    return CoreSolve{std::move(factored->potentials), method, factored->refinements,
                                     factored->error_bound};
                }
                break;
            }
            case SolveMethod::ConjugateGradient: {
                // A first, short run serves well-mixed graphs; a second one, after the
                // factorisation could not, goes on from where the first stopped.
                const bool first = !iterative;
                if (first) {
                    iterative.emplace(laplacian, c, tree, options.preconditioner,
                                      options.tolerance);
                }
                const int limit = first && !options.method ? kQuickIterations : kMaxIterations;
                if (iterative->run(limit)) {
                    return CoreSolve{iterative->potentials(), method, iterative->iterations(),
                                     iterative->error_bound()};
                }
                break;
            }
        }
    }
    return std::nullopt;
}

// The check's bound for potentials of the whole component, from each arc's own residual
// flow − (x_head − x_tail) in extended precision.
double whole_error_bound(std::size_t n, const std::vector<LocalArc>& arcs,
                         const Eigen::VectorXd& x) {
    std::vector<long double> r(n, 0.0L);
    for (const LocalArc& arc : arcs) {
        const long double misfit = static_cast<long double>(arc.flow) -
                                   (static_cast<long double>(x[arc.head]) - x[arc.tail]);
        r[arc.head] += misfit;
        r[arc.tail] -= misfit;
    }
    return CoreTree(merge_arcs(n, arcs)).error_bound(rounded_inflow(r));
}

std::vector<double> to_vector(const Eigen::VectorXd& x) { return {x.data(), x.data() + x.size()}; }

}  // namespace

double potential_tolerance(double base) {
    // An error of at most kPrintedError changes a potential's 4th decimal only when the
    // exact value lies within 1e-6 of a rounding boundary, a band 1/50 of the last printed
    // unit that rounding of the file's flows already blurs. A weight is β^x normalised over
    // the component, so errors of at most ε in every potential change it by a factor within
    // β^(±ε): by at most |ln β|·ε for a weight of at most 1. Dividing by |ln β| keeps the
    // weights' 4th decimal to the same standard.
    const double log_base = std::fabs(std::log(base));
    return std::isfinite(log_base) ? kPrintedError / std::max(1.0, log_base) : kPrintedError;
}

tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          const std::vector<LocalArc>& arcs,
                                                          const SolveOptions& options) {
    const bool finite = std::all_of(arcs.begin(), arcs.end(),
                                    [](const LocalArc& arc) { return std::isfinite(arc.flow); });
    if (!finite) {
        // Any infinite or undefined flow reaches every potential through the decomposition.
        ComponentSolve undefined;
        undefined.potentials.assign(n, std::numeric_limits<double>::quiet_NaN());
        undefined.core_nodes = n;
        return undefined;
    }
    // Both read only the arcs: the inflows are summed while the arcs are merged.
    std::future<std::vector<long double>> summing =
        alongside(n >= kNodesWorthAThread, [n, &arcs] { return net_inflow(n, arcs); });
    WeightedGraph graph = merge_arcs(n, arcs);
    std::vector<long double> inflow = summing.get();
    std::optional<Reduction> reduction;
    if (options.reduce) reduction.emplace(std::move(graph), std::move(inflow));
    const WeightedGraph& core = reduction ? reduction->core() : graph;
    auto solved =
        solve_core(core, reduction ? reduction->core_inflow() : rounded_inflow(inflow), options);
    if (!solved) {
        return tl::unexpected(
            std::string("no solve method reached the precision of the printed potentials"));
    }
    Eigen::VectorXd x = reduction ? reduction->expand(solved->potentials) : solved->potentials;
    x.array() -= x.mean();
    if (reduction && solved->method == SolveMethod::Reduced) {
        // The eliminations alone gave every potential, so no check has run yet: the whole
        // component is checked, and solved without eliminations when it fails.
        solved->error_bound = whole_error_bound(n, arcs, x);
        if (!(solved->error_bound <= options.tolerance)) {
            SolveOptions whole = options;
            whole.reduce = false;
            return solve_component(n, arcs, whole);
        }
    }
    ComponentSolve result;
    result.potentials = to_vector(x);
    result.method = solved->method;
    result.iterations = solved->iterations;
    result.core_nodes = core.size();
    result.error_bound = solved->error_bound;
    return result;
}

}  // namespace engine
