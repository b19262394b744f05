#include "solve_rounds.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "engine/potentials.hpp"
#include "engine/report.hpp"
#include "engine/solver.hpp"

namespace engine {

namespace {

// A displayed value is printed exactly while its exact value lies within the printed value's
// last unit, widened by kPrintedError on each side (a value that close to a rounding boundary
// is forgiven, as for every printed potential). What is left of that margin once the value's
// rounding to a double and the stretch's own arithmetic are taken off, or nothing when the
// value as computed is already outside it: the double cannot hold its printed decimals.
std::optional<long double> printed_margin(const PotentialStretch& stretch, const Node& node) {
    const long double value = stretch.unrounded(node);
    std::string text;
    append_four_decimals(text, static_cast<double>(value), 0);
    long double printed = 0.0L;
    std::from_chars(text.data(), text.data() + text.size(), printed);
    constexpr long double kHalfUnit = 0.5e-4L;
    // Reading the printed decimals and subtracting round by at most 2^-64 of them each.
    const long double reading = std::ldexp(std::fabs(printed), -63);
    const long double margin = kHalfUnit + kPrintedError - std::fabs(value - printed) -
                               stretch.own_rounding(node) - reading;
    if (!(margin > 0.0L)) return std::nullopt;
    return margin;
}

// What the displayed potentials leave for the error of the potentials before their rounding
// to doubles, or the place in `numbers` of a component one of whose displayed values a double
// cannot hold. Errors of at most ε in p, lo and hi move (p − lo)·s + x1 (slope s = (x2 −
// x1)/(hi − lo)) by at most |s|·2ε + |s|·((p − lo)/(hi − lo))·2ε ≤ 4|s|ε, which each node's
// margin must cover. An all-equal graph, whose stretch is not a number, asks nothing.
tl::expected<double, std::size_t> stretch_budget(const Graph& graph,
                                                 const std::vector<std::size_t>& numbers,
                                                 const PotentialStretch& stretch) {
    const long double magnified = 4.0L * std::fabs(stretch.slope());
    double budget = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        for (const std::size_t v : graph.components[numbers[k]]) {
            const Node& solved = graph.nodes[v];
            if (std::isnan(stretch.unrounded(solved))) continue;
            const auto margin = printed_margin(stretch, solved);
            if (!margin) return tl::unexpected(k);
            budget = std::min(budget, static_cast<double>(*margin / magnified));
        }
    }
    return budget;
}

}  // namespace

Solved solve_in_rounds(Graph& graph, const GraphCosmetics& cosmetics,
                       const std::vector<std::size_t>& numbers, const SolveChosen& solve) {
    std::vector<double> reached(numbers.size(), 0.0);
    std::vector<std::size_t> chosen(numbers.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    const double unbounded = std::numeric_limits<double>::infinity();
    if (auto solved = solve(chosen, unbounded, reached); !solved) return solved;
    if (!cosmetics.xrange) return {};
    // A second solve moves lo and hi a little, and with them the budget: a component is
    // solved again to a share of it, and the budget checked once more.
    constexpr double kBudgetShare = 0.5;
    constexpr int kStretchRounds = 3;
    // Every round of solves is followed by a check of the budget: the last round's solves
    // count only once checked.
    for (int round = 0;; ++round) {
        const auto budget =
            stretch_budget(graph, numbers, PotentialStretch(graph, cosmetics.xrange));
        if (!budget) {
            return tl::unexpected(
                fmt::format(kWithReason, component_name(graph, numbers[budget.error()]),
                            fmt::format(kWithReason, kNoSolveMethod, kStretchBeyondDoubles)));
        }
        chosen.clear();
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            if (reached[k] > *budget) chosen.push_back(k);
        }
        if (chosen.empty()) return {};
        if (round == kStretchRounds) {
            return tl::unexpected(fmt::format(
                kWithReason, component_name(graph, numbers[chosen[0]]), kNoSolveMethod));
        }
        if (auto solved = solve(chosen, kBudgetShare * *budget, reached); !solved) {
            return solved;
        }
    }
}

std::string component_name(const Graph& graph, std::size_t number) {
    return fmt::format(kComponentName, number + 1, graph.name);
}

}  // namespace engine
