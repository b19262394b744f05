// Minimum-norm least-squares potentials of one connected component from its arcs.
//
// The normal equations of "potential(head) − potential(tail) = flow" are L·x = c, with L
// the graph Laplacian and c the net flow into each node; x is the solution whose entries sum
// to zero. The incidence matrix is never built: L and c come straight from the arc list.
//
// Hanging trees and chains of nodes with two neighbours are first eliminated exactly; what
// remains (the core) is solved by the first method that serves it, and the eliminated nodes
// are recovered from the core's potentials. The potentials are then refined in double-double
// precision against the whole component's own system until a rigorous bound shows every
// potential, rounded to a double, within the tolerance; a solve that cannot show it fails.
// No result leaves this module unchecked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace engine {

// An arc between local node positions (0 .. n−1) of one component.
struct LocalArc {
    std::uint32_t head;
    std::uint32_t tail;
    double flow;
};

// Which method solved a component's core. Reduced: the eliminations left a single node.
enum class SolveMethod { Reduced, Dense, Cholesky, ConjugateGradient };

struct SolveOptions {
    // The largest error accepted on any potential (see potential_tolerance).
    double tolerance = 1e-6;
    // The largest error accepted on any potential before it is rounded to a double (its
    // potential plus its rest): a display that magnifies the potentials, as a stretch onto
    // the x range does, asks for less than `tolerance` there.
    double unrounded_tolerance = std::numeric_limits<double>::infinity();
};

// A checked solution and how it was reached.
struct ComponentSolve {
    // The potentials rounded to doubles, and what the rounding left out: potential + rest is
    // the solver's own double-double potential.
    std::vector<double> potentials;
    std::vector<double> rests;
    SolveMethod method = SolveMethod::Reduced;
    // Conjugate gradient iterations over all passes.
    int iterations = 0;
    // Refinement passes after the first solve.
    int refinements = 0;
    // Nodes left after the eliminations.
    std::size_t core_nodes = 0;
    // An upper bound on the error of every potential, as returned, from the checked residual.
    double error_bound = 0.0;
    // The same for every potential + rest.
    double unrounded_bound = 0.0;
};

// The largest error of a printed value (4 decimals) that keeps it exact.
inline constexpr double kPrintedError = 1e-6;

// The error that keeps the printed potentials (4 decimals) and weights (4 decimals) exact,
// for weights with this base.
double potential_tolerance(double base);

// Potentials of a connected component of n nodes. Non-finite flows give not-a-number
// potentials. Fails with the reason when no method reaches both of the options' tolerances.
tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          std::span<const LocalArc> arcs,
                                                          const SolveOptions& options = {});

}  // namespace engine
