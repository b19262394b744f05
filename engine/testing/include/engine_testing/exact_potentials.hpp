// Potentials chosen first, as whole multiples of 2^-shift, with flows their exact differences:
// the system is then consistent and its least-squares potentials are the chosen ones less
// their mean, a rational number whose rounding to 4 decimals is computed here in integers,
// apart from the solver's arithmetic.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine_testing/graph_families.hpp"

namespace engine::families {

struct ExactPotentials {
    // Potential v is numerator[v] · 2^-shift before the mean is removed.
    std::vector<std::int64_t> numerator;
    int shift = 0;
};

// Numerators uniform in ±scale·2^shift, with shift chosen so that they fill about 50 of a
// double's 53 bits: every step of a solve must then round.
inline ExactPotentials exact_potentials(std::uint32_t n, double scale, std::mt19937_64& random) {
    ExactPotentials exact;
    exact.shift = 50 - std::ilogb(scale) - 1;
    const auto reach = static_cast<std::int64_t>(std::ldexp(scale, exact.shift));
    std::uniform_int_distribution<std::int64_t> pick(-reach, reach);
    exact.numerator.resize(n);
    for (std::int64_t& value : exact.numerator) value = pick(random);
    return exact;
}

// A path of potentials stepping up by `low` to `high` from node `from`'s, for the nodes
// `first` onwards (a pendant path whose potentials grow large).
inline void climbing_path(ExactPotentials& exact, std::uint32_t from, std::uint32_t first,
                          double low, double high, std::mt19937_64& random) {
    std::uniform_int_distribution<std::int64_t> step(
        static_cast<std::int64_t>(std::ldexp(low, exact.shift)),
        static_cast<std::int64_t>(std::ldexp(high, exact.shift)));
    std::int64_t value = exact.numerator[from];
    for (std::size_t v = first; v < exact.numerator.size(); ++v) {
        value += step(random);
        exact.numerator[v] = value;
    }
}

inline void exact_flows(Shape& shape, const ExactPotentials& exact) {
    for (LocalArc& arc : shape.arcs) {
        arc.flow =
            std::ldexp(static_cast<double>(exact.numerator[arc.head] - exact.numerator[arc.tail]),
                       -exact.shift);
    }
}

__extension__ typedef __int128 Int128;

// The exact least-squares potential of a node times 10^4, as numerator / denominator.
struct Scaled {
    Int128 numerator;
    Int128 denominator;
};

inline std::vector<Scaled> scaled_truths(const ExactPotentials& exact) {
    Int128 total = 0;
    for (std::int64_t value : exact.numerator) total += value;
    const auto n = static_cast<Int128>(exact.numerator.size());
    std::vector<Scaled> truths;
    truths.reserve(exact.numerator.size());
    for (std::int64_t value : exact.numerator) {
        truths.push_back({(n * value - total) * 10'000, n << exact.shift});
    }
    return truths;
}

// Whether `printed`, a potential rounded to 4 decimals half away from zero and scaled by
// 10^4, is the correctly rounded truth; a truth within 1e-6 (a hundredth of the last unit)
// of a rounding boundary is forgiven.
inline bool printed_exactly(std::int64_t printed, const Scaled& truth) {
    const Int128 magnitude = truth.numerator < 0 ? -truth.numerator : truth.numerator;
    const Int128 whole = magnitude / truth.denominator;
    const Int128 rest = magnitude % truth.denominator;
    const bool up = 2 * rest >= truth.denominator;
    const Int128 rounded = (whole + (up ? 1 : 0)) * (truth.numerator < 0 ? -1 : 1);
    if (printed == rounded) return true;
    const Int128 from_half = 2 * rest - truth.denominator;
    return 50 * (from_half < 0 ? -from_half : from_half) < truth.denominator;
}

// The potential as printed to 4 decimals, scaled by 10^4: its exact product with 10^4
// (exact in extended precision) rounded half away from zero.
inline std::int64_t printed_units(double potential) {
    return static_cast<std::int64_t>(std::round(static_cast<long double>(potential) * 10'000.0L));
}

}  // namespace engine::families
