// What the solver chooses by itself, forced: the tests and benchmarks use these knobs to
// drive each path of the solver (every method, every preconditioner, with and without the
// eliminations) on graphs where the solver's own choice would take another one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "engine/solver.hpp"

namespace engine {

// The preconditioner of the conjugate gradient.
enum class Preconditioner { Jacobi, IncompleteCholesky, SpanningTree };

struct SolveKnobs {
    // Eliminate hanging trees and chains before solving.
    bool reduce = true;
    // Only this method, instead of the choice by size and shape with its fallbacks.
    std::optional<SolveMethod> method;
    Preconditioner preconditioner = Preconditioner::Jacobi;
};

// solve_component with the knobs set; the public solve_component is this with none set.
tl::expected<ComponentSolve, std::string> solve_component(std::size_t n,
                                                          std::span<const LocalArc> arcs,
                                                          const SolveOptions& options,
                                                          const SolveKnobs& knobs);

}  // namespace engine
