// The check that every solution passes before it leaves the solver, made against the input's
// own system: the net inflows of the flows as read (never a rounded or centred copy) and the
// graph with its parallel arcs merged (conductances are whole arc counts, exact).
#pragma once

#include <vector>

#include "double_double.hpp"
#include "error_bound.hpp"
#include "laplacian.hpp"

namespace engine {

struct SolutionCheck {
    // A bound on |e_i − e_j| for the double-double potentials, residual rounding included.
    double pair_bound = 0.0;
    // How far the removed mean can be from the potentials' true mean.
    double mean_rounding = 0.0;
    // The largest change that rounding the potentials to doubles makes.
    double conversion = 0.0;

    // A bound on the error of every double-double potential.
    double unrounded() const { return pair_bound + mean_rounding; }

    // A bound on the error of every potential once rounded to a double.
    double total() const { return unrounded() + conversion; }

    // Whether some exact potential lies farther than `tolerance` from every double, so that
    // no refinement can pass the check: the potentials are too large for their decimals.
    bool beyond_doubles(double tolerance) const {
        return conversion - pair_bound - mean_rounding > tolerance;
    }
};

// Shifts x to mean zero (in double-double), computes the residual c − L·x of the whole system
// into `residual`, and bounds the error of x rounded to doubles.
SolutionCheck check_solution(const WeightedGraph& graph, const ErrorBound& bound,
                             const Inflow& inflow, std::vector<DoubleDouble>& x,
                             std::vector<long double>& residual);

// The potentials rounded to doubles.
std::vector<double> rounded_potentials(const std::vector<DoubleDouble>& x);

// What rounding to doubles leaves out of each potential.
std::vector<double> rests(const std::vector<DoubleDouble>& x);

}  // namespace engine
