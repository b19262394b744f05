#include "engine/solver.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "core_solve.hpp"
#include "double_double.hpp"
#include "engine/messages.hpp"
#include "error_bound.hpp"
#include "laplacian.hpp"
#include "pair_solve.hpp"
#include "parallel.hpp"
#include "reduction.hpp"
#include "solution_check.hpp"
#include "solve_knobs.hpp"

namespace engine {

namespace {

// The core solve aims below the tolerance, so that the check of its first result usually
// passes without a refinement.
constexpr double kCoreShare = 0.5;
// A refinement should at least halve the bound; after two in a row that do not (one may
// only meet a loose bound on a weakly joined graph), the method has stalled and the core's
// next method takes over.
constexpr double kRequiredGain = 0.5;
constexpr int kStalledPasses = 2;
// Refinement converges in one or two passes where the core solve is sound; this many passes
// without passing means it will not.
constexpr int kMaxPasses = 12;

// Every pass of the refinement: the core's right-hand side from the whole system's, the
// core solve, the eliminated nodes recovered.
class Correction {
  public:
    Correction(const std::optional<Reduction>& reduction, CoreSolve& core_solve, double tolerance)
        : reduction_(reduction), core_solve_(core_solve), tolerance_(tolerance) {}

    // d with L·d ≈ rhs, in double-double; nothing when no method is left.
    std::optional<std::vector<DoubleDouble>> operator()(const std::vector<long double>& rhs,
                                                        bool refining) {
        const double target = kCoreShare * tolerance_;
        if (!reduction_) {
            const auto d = core_solve_(centred(rhs), target, refining);
            if (!d) return std::nullopt;
            std::vector<DoubleDouble> x(static_cast<std::size_t>(d->size()));
            for (std::size_t v = 0; v < x.size(); ++v)
                x[v] = {(*d)[static_cast<Eigen::Index>(v)], 0.0};
            return x;
        }
        std::vector<double> passed;
        const Eigen::VectorXd core_rhs = reduction_->core_right_side(rhs, passed);
        const auto d = core_solve_(core_rhs, target, refining);
        if (!d) return std::nullopt;
        return reduction_->expand(*d, passed);
    }

  private:
    const std::optional<Reduction>& reduction_;
    CoreSolve& core_solve_;
    double tolerance_;
};

ComponentSolve undefined_potentials(std::size_t n) {
    ComponentSolve undefined;
    undefined.potentials.assign(n, std::numeric_limits<double>::quiet_NaN());
    undefined.rests.assign(n, 0.0);
    undefined.core_nodes = n;
    return undefined;
}

std::vector<long double> extended(const Inflow& inflow) {
    std::vector<long double> values(inflow.value.size());
    std::transform(
        inflow.value.begin(), inflow.value.end(), values.begin(),
        [](const DoubleDouble& value) { return static_cast<long double>(value.hi) + value.lo; });
    return values;
}

// From zero potentials, corrections until the check passes, refusing once it cannot.
tl::expected<ComponentSolve, std::string> refine(const WeightedGraph& whole,
                                                 const BoundSource& bound, const Inflow& inflow,
                                                 Correction& correction, CoreSolve& core_solve,
                                                 const SolveOptions& options) {
    std::vector<long double> rhs = extended(inflow);
    std::vector<DoubleDouble> x(whole.size());
    double previous = std::numeric_limits<double>::infinity();
    int stalled = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        auto d = correction(rhs, pass > 0);
        if (!d) break;
        for (std::size_t v = 0; v < x.size(); ++v) x[v] = x[v] + (*d)[v];
        const SolutionCheck check = check_solution(whole, bound(), inflow, x, rhs);
        if (check.total() <= options.tolerance &&
            check.unrounded() <= options.unrounded_tolerance) {
            ComponentSolve result;
            result.potentials = rounded_potentials(x);
            result.rests = rests(x);
            result.method = core_solve.method();
            result.iterations = core_solve.iterations();
            result.refinements = pass;
            result.error_bound = check.total();
            result.unrounded_bound = check.unrounded();
            return result;
        }
        if (check.beyond_doubles(options.tolerance)) break;
        stalled = check.pair_bound <= kRequiredGain * previous ? 0 : stalled + 1;
        if (stalled == kStalledPasses || !std::isfinite(check.pair_bound)) {
            stalled = 0;
            if (!core_solve.next_method()) break;
            // A method that stalled may have left potentials no better than none.
            if (!std::isfinite(check.pair_bound)) {
                std::fill(x.begin(), x.end(), DoubleDouble{});
                rhs = extended(inflow);
            }
        }
        previous = check.pair_bound;
    }
    return tl::unexpected(std::string(kNoSolveMethod));
}

}  // namespace

double potential_tolerance(double base) {
    // An error of at most kPrintedError changes a potential's 4th decimal only when the
    // exact value lies within 1e-6 of a rounding boundary, a band 1/50 of the last printed
    // unit that rounding of the file's flows already blurs. A weight w_i = β^x_i / Σ β^x_j
    // moves by w_i·ln β·(ε_i − Σ w_j ε_j), at most |ln β|·2·w_i(1 − w_i)·ε ≤ |ln β|·ε/2 for
    // errors of at most ε: dividing by |ln β| keeps the weights' 4th decimal to the same
    // standard.
    const double log_base = std::fabs(std::log(base));
    return std::isfinite(log_base) ? kPrintedError / std::max(1.0, log_base) : kPrintedError;
}

tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          std::span<const LocalArc> arcs,
                                                          const SolveOptions& options) {
    return solve_component(n, arcs, options, SolveKnobs{});
}

tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          std::span<const LocalArc> arcs,
                                                          const SolveOptions& options,
                                                          const SolveKnobs& knobs) {
    const bool finite = std::all_of(arcs.begin(), arcs.end(),
                                    [](const LocalArc& arc) { return std::isfinite(arc.flow); });
    // Any infinite or undefined flow reaches every potential through the decomposition.
    if (!finite) return undefined_potentials(n);
    // A result must meet both tolerances: the closed form and the core aim at the tighter.
    const double tolerance = std::min(options.tolerance, options.unrounded_tolerance);
    if (n == 2 && knobs.reduce && !knobs.method) {
        if (auto pair = solve_pair(arcs, tolerance)) return *std::move(pair);
    }

    const WorkSize size{n, 0};
    // The inflows and the merged graph both read only the arcs.
    auto summing = alongside(size, [n, &arcs] { return net_inflow(n, arcs); });
    const WeightedGraph whole = merge_arcs(n, arcs);
    auto growing = alongside(size, [&whole] { return ErrorBound(whole); });
    std::optional<Reduction> reduction;
    if (knobs.reduce && Reduction::worthwhile(whole)) reduction.emplace(whole);
    const WeightedGraph& core = reduction ? reduction->core() : whole;
    // The whole graph's tree goes on growing through the core solve's first iterations: it
    // is waited for when a check first needs it.
    std::optional<ErrorBound> grown;
    const BoundSource bound = [&grown, &growing]() -> const ErrorBound& {
        if (!grown) grown.emplace(growing.get());
        return *grown;
    };
    CoreSolve core_solve(core, knobs);
    if (!reduction) core_solve.share_bound(bound);
    Correction correction(reduction, core_solve, tolerance);

    auto solved = refine(whole, bound, summing.get(), correction, core_solve, options);
    if (solved) solved->core_nodes = core.size();
    return solved;
}

}  // namespace engine
