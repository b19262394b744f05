#include "solution_check.hpp"

#include <algorithm>
#include <cmath>

#include "mean.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

// A bound on the relative rounding of one double-double operation (2^-104), with room to
// spare for the estimates that use it.
const double kDoubleDoubleUnit = std::ldexp(1.0, -100);

}  // namespace

SolutionCheck check_solution(const WeightedGraph& graph, const ErrorBound& bound,
                             const Inflow& inflow, std::vector<DoubleDouble>& x,
                             std::vector<long double>& residual) {
    const std::size_t n = graph.size();
    SolutionCheck check;
    remove_mean<DoubleDouble>(x);
    double largest = 0.0;
    for (const DoubleDouble& value : x) {
        largest = std::max(largest, abs_hi(value));
        check.conversion = std::max(check.conversion, std::fabs(value.lo));
    }
    // The mean is a sum of n terms, each addition rounding by at most the unit times the
    // running sum (at most n·largest), divided by n; subtracting it rounds once more.
    check.mean_rounding = kDoubleDoubleUnit * (static_cast<double>(n) + 1.0) * largest;

    residual.resize(n);
    std::vector<double> rounding(n);
    // The potentials of the neighbours are gathered from all over x and nearly every one
    // misses the cache: they are fetched a few entries ahead, so that those misses overlap.
    const std::uint32_t entries = graph.begin[n];
    constexpr std::uint32_t kAhead = 24;
    parallel_for(static_cast<std::ptrdiff_t>(n), graph.neighbour.size(), [&](std::ptrdiff_t row) {
        const auto v = static_cast<std::size_t>(row);
        DoubleDouble sum = inflow.value[v];
        // Every partial sum is at most |c_v| + Σ g·|x_v − x_u|; each operation on it rounds
        // by at most the unit times that, three operations per neighbour.
        double magnitude = std::fabs(inflow.value[v].hi);
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            if (p + kAhead < entries) __builtin_prefetch(&x[graph.neighbour[p + kAhead]]);
            const DoubleDouble drop = x[v] - x[graph.neighbour[p]];
            const double g = graph.conductance[p];
            sum = sum - (g == 1.0 ? drop : g * drop);
            magnitude += g * abs_hi(drop) * 1.001;
        }
        residual[v] = static_cast<long double>(sum.hi) + sum.lo;
        const double operations = 3.0 * (graph.begin[v + 1] - graph.begin[v]) + 2.0;
        // The residual kept in extended precision rounds by 2^-64 of itself at most.
        rounding[v] = inflow.rounding[v] + kDoubleDoubleUnit * operations * magnitude +
                      std::ldexp(std::fabs(sum.hi), -62);
    });
    check.pair_bound = bound(residual, rounding);
    return check;
}

std::vector<double> rounded_potentials(const std::vector<DoubleDouble>& x) {
    std::vector<double> potentials(x.size());
    // A double-double is kept with |lo| at most half a unit in the last place of hi, so hi
    // is the nearest double.
    std::transform(x.begin(), x.end(), potentials.begin(),
                   [](const DoubleDouble& value) { return value.hi; });
    return potentials;
}

std::vector<double> rests(const std::vector<DoubleDouble>& x) {
    std::vector<double> rest(x.size());
    std::transform(x.begin(), x.end(), rest.begin(),
                   [](const DoubleDouble& value) { return value.lo; });
    return rest;
}

}  // namespace engine
