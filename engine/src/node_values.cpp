#include "node_values.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "parallel.hpp"
#include "unfilled_vector.hpp"

namespace engine {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The fitted flows x_head − x_tail, in arc order, on several threads for a large component.
UnfilledVector<double> fitted_flows(std::span<const LocalArc> arcs, const std::vector<double>& x) {
    UnfilledVector<double> fitted(arcs.size());
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), 2 * arcs.size(), [&](std::ptrdiff_t a) {
        const LocalArc& arc = arcs[static_cast<std::size_t>(a)];
        fitted[static_cast<std::size_t>(a)] = x[arc.head] - x[arc.tail];
    });
    return fitted;
}

// Degrees between the observed flows and the fitted ones, to 2 decimals; not a number when
// either is all zeros. The sums are added in arc order.
double fit_angle(std::span<const LocalArc> arcs, const UnfilledVector<double>& fitted) {
    double dot = 0.0, bb = 0.0, ff = 0.0;
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        const double b = arcs[k].flow;
        const double f = fitted[k];
        dot += b * f;
        bb += b * b;
        ff += f * f;
    }
    double cosine = dot / (std::sqrt(bb) * std::sqrt(ff));
    if (cosine > 1.0) cosine = 1.0;
    return std::round(std::acos(cosine) * kDegreesPerRadian * 100.0) / 100.0;
}

// The largest potential of a component, or with `smallest` the smallest; not-a-number
// potentials are skipped, and none that is a number gives an infinity.
double extreme_potential(const std::vector<double>& potentials, bool smallest) {
    const double sign = smallest ? -1.0 : 1.0;
    double extreme = -sign * std::numeric_limits<double>::infinity();
    for (const double potential : potentials) {
        if (sign * potential > sign * extreme) extreme = potential;
    }
    return extreme;
}

// A power costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerPower = 16;
// Writing a node's four values costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerNode = 4;

// base^(p − shift) of every potential, on several threads for a large component.
UnfilledVector<double> shifted_powers(const std::vector<double>& potentials, double base,
                                      double shift) {
    UnfilledVector<double> powers(potentials.size());
    parallel_for(static_cast<std::ptrdiff_t>(powers.size()), kEntriesPerPower * powers.size(),
                 [&](std::ptrdiff_t k) {
                     const auto v = static_cast<std::size_t>(k);
                     powers[v] = std::pow(base, potentials[v] - shift);
                 });
    return powers;
}

// Every sum is added up in node order.
double sum_of(const UnfilledVector<double>& values) {
    double total = 0.0;
    for (double value : values) total += value;
    return total;
}

// Writes each node's potential x and its rest, and the weights β^p / Σ β^p and their
// logarithms, into nodes[0] .. nodes[n − 1]. Both are taken from powers shifted by the
// potential whose power is the greatest (the largest potential, or the smallest for a base
// between 0 and 1): that power is 1, no power overflows and the sum is at least 1, so the
// weights and log weights stay finite where β^p itself overflows.
void set_node_values(const ComponentNodes& nodes, const std::vector<double>& x,
                     const std::vector<double>& rests, double base) {
    const std::size_t n = nodes.size();
    const double shift = extreme_potential(x, base > 0.0 && base < 1.0);
    const UnfilledVector<double> powers = shifted_powers(x, base, shift);
    const double total = sum_of(powers);
    const double log_total = std::log(total);
    const double log_base = std::log(base);
    parallel_for(static_cast<std::ptrdiff_t>(n), kEntriesPerNode * n, [&](std::ptrdiff_t v) {
        const auto k = static_cast<std::size_t>(v);
        Node& node = nodes[k];
        node.potential = x[k];
        node.potential_rest = rests[k];
        node.log_weight = log_base * (x[k] - shift) - log_total;
        node.weight = powers[k] / total;
    });
}

// Writes the arc flows and the fitted flows, in arc order, into `fit`, whose lists stay in
// the memory they were made with.
void write_fit_data(std::span<const LocalArc> local, const UnfilledVector<double>& fitted,
                    OrdinalInconsistency& fit) {
    const auto m = static_cast<std::ptrdiff_t>(local.size());
    fit.flows.resize(local.size());
    parallel_for(m, local.size(), [&](std::ptrdiff_t a) {
        const auto k = static_cast<std::size_t>(a);
        fit.flows[k] = local[k].flow;
    });
    fit.projections.assign(fitted.begin(), fitted.end());
}

}  // namespace

tl::expected<ComponentFit, std::string> solve_component_values(const ComponentNodes& nodes,
                                                               std::span<const LocalArc> local,
                                                               const GraphCosmetics& cosmetics,
                                                               double unrounded_tolerance,
                                                               OrdinalInconsistency* fit_data) {
    SolveOptions options;
    options.tolerance = potential_tolerance(cosmetics.base);
    options.unrounded_tolerance = unrounded_tolerance;
    auto solved = solve_component(nodes.size(), local, options);
    if (!solved) return tl::unexpected(std::move(solved.error()));
    const std::vector<double>& x = solved->potentials;
    const UnfilledVector<double> fitted = fitted_flows(local, x);
    if (fit_data) write_fit_data(local, fitted, *fit_data);
    // The angle's sums are added in arc order on one thread: for a large component they
    // run alongside the nodes' values.
    auto angle = alongside(WorkSize{0, local.size()},
                           [&local, &fitted] { return fit_angle(local, fitted); });
    set_node_values(nodes, x, solved->rests, cosmetics.base);
    return ComponentFit{angle.get(), solved->unrounded_bound};
}

}  // namespace engine
