#include "pair_solve.hpp"

#include <cmath>

#include "double_double.hpp"

namespace engine {

namespace {

// Where every rounding below is relative to its result: nothing overflows or underflows.
constexpr double kSmallest = 1e-200;
constexpr double kLargest = 1e200;
// The bound taken here is looser than the general check's for the same potentials; taking
// only results far inside the tolerance means the general solve would have taken the same
// potentials at its first pass, so a component gets the same potentials either way.
constexpr double kMargin = 1.0 / 16.0;

}  // namespace

std::optional<ComponentSolve> solve_pair(std::span<const LocalArc> arcs, double tolerance) {
    // The net inflow into node 1, summed as the general solve sums it, arc by arc.
    DoubleDouble inflow;
    double magnitude = 0.0;
    for (const LocalArc& arc : arcs) {
        if (arc.head == arc.tail) return std::nullopt;
        inflow = inflow + (arc.head == 1 ? arc.flow : -arc.flow);
        magnitude += std::fabs(arc.flow);
    }
    if (arcs.empty() || magnitude > kLargest || (magnitude != 0.0 && magnitude < kSmallest)) {
        return std::nullopt;
    }
    // The general solve eliminates one node into the other and recovers it from its share of
    // the inflow, in doubles, over the arcs' conductance; the mean removed, each potential
    // is half of that difference. The same operations here give the same bits.
    const double count = static_cast<double>(arcs.size());
    const double passed = static_cast<double>(static_cast<long double>(inflow.hi) + inflow.lo);
    const double difference = (0.0 + passed) / count;
    const double half = difference / 2.0;
    // The inflow errs by at most 2^-104·k·Σ|f| (k additions), its rounding to a double by
    // 2^-53 of it, the quotient by 2^-53 of itself; halving is exact. 2^-48 of each covers
    // them with room for the rounding of this estimate.
    ComponentSolve solved;
    solved.core_nodes = 1;
    solved.error_bound = std::ldexp(magnitude / count + std::fabs(difference), -48) +
                         std::ldexp(magnitude * count, -90);
    if (!(solved.error_bound <= kMargin * tolerance)) return std::nullopt;
    solved.potentials = {0.0 - half, difference - half};
    // The doubles are the whole result: nothing is left for a rest to carry.
    solved.rests = {0.0, 0.0};
    solved.unrounded_bound = solved.error_bound;
    return solved;
}

}  // namespace engine
