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
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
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

// The preconditioner of the conjugate gradient.
enum class Preconditioner { Jacobi, IncompleteCholesky, SpanningTree };

struct SolveOptions {
    // The largest error accepted on any potential (see potential_tolerance).
    double tolerance = 1e-6;
    // Eliminate hanging trees and chains before solving.
    bool reduce = true;
    // Only this method, instead of the choice by size and shape with its fallbacks.
    std::optional<SolveMethod> method;
    Preconditioner preconditioner = Preconditioner::Jacobi;
};

// A checked solution and how it was reached.
struct ComponentSolve {
    std::vector<double> potentials;
    SolveMethod method = SolveMethod::Reduced;
    // Conjugate gradient iterations over all passes.
    int iterations = 0;
    // Refinement passes after the first solve.
    int refinements = 0;
    // Nodes left after the eliminations.
    std::size_t core_nodes = 0;
    // An upper bound on the error of every potential, as returned, from the checked residual.
    double error_bound = 0.0;
};

// The error that keeps the printed potentials (4 decimals) and weights (4 decimals) exact,
// for weights with this base.
double potential_tolerance(double base);

// The same once potentials are stretched onto the x range (x1, x2) for display, their
// spread hi − lo known: a stretched value moves by at most 4·|x2 − x1|/(hi − lo) times the
// largest error of the potentials it is made from, besides its own rounding.
double stretched_tolerance(double base, double x1, double x2, double spread);

// Potentials of a connected component of n nodes. Non-finite flows give not-a-number
// potentials. Fails with the reason when no method reaches options.tolerance.
tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          const std::vector<LocalArc>& arcs,
                                                          const SolveOptions& options = {});



}  // namespace engine
