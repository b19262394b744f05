#include "core_solve.hpp"

namespace engine {

namespace {

// Cores up to this size are solved densely: the most robust method, while its cubic cost is
// still small (docs/benchmark-history.md has its time at this size).
constexpr std::size_t kDenseLimit = 400;
// Well-mixed graphs converge in a few dozen iterations; a graph that needs more is
// path-like, and a factorisation serves it better when its fill stays modest.
constexpr int kQuickIterations = 200;
// The iterative solve's last resort, for graphs whose factor would be too large.
constexpr int kMaxIterations = 20'000;
// The relative residual at which a first solve is first checked: well-mixed graphs usually
// pass there. A refinement's correction needs only a few correct digits, so it is checked
// early and its checks then follow the bound.
constexpr double kFirstCheck = 1e-11;
constexpr double kRefiningFirstCheck = 1e-3;

// Whether the graph spreads out slowly from its first node: a breadth-first search that
// meets many levels within its first few thousand nodes has found a long, thin graph, on
// which the iterative solve needs about as many iterations as the graph is long. The search
// stops after a few thousand nodes whatever the size of the graph.
bool looks_path_like(const WeightedGraph& graph) {
    constexpr std::size_t kSampledNodes = 20'000;
    constexpr int kLongLevels = 50;
    std::vector<int> level(graph.size(), -1);
    std::vector<std::uint32_t> queue{0};
    level[0] = 0;
    for (std::size_t front = 0; front < queue.size() && queue.size() < kSampledNodes; ++front) {
        const std::uint32_t v = queue[front];
        if (level[v] >= kLongLevels) return true;
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            int& seen = level[graph.neighbour[p]];
            if (seen < 0) {
                seen = level[v] + 1;
                queue.push_back(graph.neighbour[p]);
            }
        }
    }
    return false;
}

// The methods to try on a core, in order, each taken only when the one before fails.
std::vector<SolveMethod> methods_for(const WeightedGraph& core, const SolveKnobs& knobs) {
    if (core.size() == 1) return {SolveMethod::Reduced};
    if (knobs.method) return {*knobs.method};
    if (core.size() <= kDenseLimit) {
        return {SolveMethod::Dense, SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
    }
    if (looks_path_like(core)) return {SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
    return {SolveMethod::ConjugateGradient, SolveMethod::Cholesky, SolveMethod::ConjugateGradient};
}

}  // namespace

CoreSolve::CoreSolve(const WeightedGraph& core, const SolveKnobs& knobs)
    : core_(core), preconditioner_(knobs.preconditioner), methods_(methods_for(core, knobs)) {}

SolveMethod CoreSolve::method() const { return methods_[std::min(current_, methods_.size() - 1)]; }

bool CoreSolve::next_method() {
    ++current_;
    return current_ < methods_.size();
}

std::optional<Eigen::VectorXd> CoreSolve::operator()(const Eigen::VectorXd& c, double target,
                                                     bool refining) {
    // A second iterative run for the same right-hand side, after the factorisation could not
    // serve, goes on from where the first stopped.
    bool iterated = false;
    for (; current_ < methods_.size(); ++current_) {
        std::optional<Eigen::VectorXd> x;
        switch (methods_[current_]) {
            case SolveMethod::Reduced:
                return Eigen::VectorXd::Zero(1);
            case SolveMethod::Dense:
                x = dense(c);
                break;
            case SolveMethod::Cholesky:
                x = factored(c);
                break;
            case SolveMethod::ConjugateGradient:
                x = iterate(c, iterated, target, refining);
                iterated = true;
                break;
        }
        if (x) return x;
    }
    return std::nullopt;
}

std::optional<Eigen::VectorXd> CoreSolve::dense(const Eigen::VectorXd& c) {
    if (!dense_) dense_.emplace(dense_laplacian(core_));
    return (*dense_)(c);
}

std::optional<Eigen::VectorXd> CoreSolve::factored(const Eigen::VectorXd& c) {
    if (!factor_) factor_ = SparseFactor::make(sparse_laplacian(core_));
    if (!factor_) return std::nullopt;
    return (*factor_)(c);
}

std::optional<Eigen::VectorXd> CoreSolve::iterate(const Eigen::VectorXd& c, bool resume,
                                                  double target, bool refining) {
    if (!iterative_) {
        iterative_.emplace(
            core_, [this]() -> const ErrorBound& { return bound(); }, preconditioner_);
    }
    if (!resume) iterative_->start(c, refining ? kRefiningFirstCheck : kFirstCheck);
    const bool last = current_ + 1 == methods_.size();
    if (!iterative_->run(last ? kMaxIterations : kQuickIterations, target)) {
        return std::nullopt;
    }
    return iterative_->potentials();
}

const ErrorBound& CoreSolve::bound() {
    if (shared_bound_) return shared_bound_();
    if (!own_bound_) own_bound_.emplace(core_);
    return *own_bound_;
}

}  // namespace engine
