// Solves every graph family at the sizes given, with flows that are exact differences of
// chosen potentials (whole multiples of 2^-s filling about 50 bits, of at most `scale` in size),
// and prints one Markdown table row per family and size: whether it was solved or refused, the
// median time of the solve, the method of its core, its iterations and refinement passes, the
// nodes left after the eliminations, the error bound, and how many potentials printed to 4
// decimals differ from the exact answer's rounding (computed in integers; a truth within 1e-6
// of a rounding boundary forgiven).
//
// Usage: solver_bench [jacobi|cholesky|tree] [cg] [scale <s>] [runs <r>] [sizes...]
//        (default: jacobi, scale 10, 3 runs, sizes 100000 1000000)
// "cg" takes the conjugate gradient for every core, to compare the preconditioners.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/solver.hpp"
#include "engine_testing/exact_potentials.hpp"
#include "engine_testing/graph_families.hpp"
#include "my/numbers.hpp"
#include "solve_knobs.hpp"

namespace {

using engine::families::Shape;

struct Family {
    const char* name;
    std::function<Shape(std::uint32_t, std::mt19937_64&)> make;
};

const Family kFamilies[] = {
    {"well-mixed", engine::families::well_mixed},
    {"path-like", engine::families::path_like},
    {"path", [](std::uint32_t n, std::mt19937_64&) { return engine::families::path(n); }},
    {"random tree", engine::families::random_tree},
    {"cycle", [](std::uint32_t n, std::mt19937_64&) { return engine::families::cycle(n); }},
    {"lollipop, 1 tail",
     [](std::uint32_t n, std::mt19937_64& r) { return engine::families::lollipop(n, 1, r); }},
    {"lollipop, 10 tails",
     [](std::uint32_t n, std::mt19937_64& r) { return engine::families::lollipop(n, 10, r); }},
    {"barbell", engine::families::barbell},
    {"comb", engine::families::comb},
    {"2D grid", [](std::uint32_t n, std::mt19937_64&) { return engine::families::grid(n); }},
    {"power-law", engine::families::power_law},
    {"ladder", [](std::uint32_t n, std::mt19937_64&) { return engine::families::ladder(n); }},
};

const char* method_name(engine::SolveMethod method) {
    switch (method) {
        case engine::SolveMethod::Reduced:
            return "eliminated";
        case engine::SolveMethod::Dense:
            return "dense";
        case engine::SolveMethod::Cholesky:
            return "factorisation";
        case engine::SolveMethod::ConjugateGradient:
            return "CG";
    }
    return "";
}

std::size_t wrong_digits(const std::vector<double>& x,
                         const engine::families::ExactPotentials& exact) {
    const std::vector<engine::families::Scaled> truths = engine::families::scaled_truths(exact);
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        wrong +=
            !engine::families::printed_exactly(engine::families::printed_units(x[k]), truths[k]);
    }
    return wrong;
}

double printed_error(const std::vector<double>& x, const std::vector<double>& exact) {
    double error = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        error = std::max(error, std::fabs(my::round_to(x[k], 4) - my::round_to(exact[k], 4)));
    }
    return error;
}

// One row: the family's component solved `runs` times.
void row(const char* name, const Shape& shape, const engine::families::ExactPotentials& exact,
         double scale, const engine::SolveKnobs& knobs, int runs) {
    std::vector<double> seconds;
    tl::expected<engine::ComponentSolve, std::string> solved;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        solved = engine::solve_component(shape.n, shape.arcs, {}, knobs);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    if (!solved) {
        fmt::print("| {} | {} | {:.0e} | refused | {:.3f} | | | | | | |\n", name, shape.n, scale,
                   seconds[seconds.size() / 2]);
        return;
    }
    fmt::print("| {} | {} | {:.0e} | solved | {:.3f} | {} | {} | {} | {} | {:.1e} | {} |\n", name,
               shape.n, scale, seconds[seconds.size() / 2], method_name(solved->method),
               solved->iterations, solved->refinements, solved->core_nodes, solved->error_bound,
               wrong_digits(solved->potentials, exact));
    std::fflush(stdout);
}

// Components of 10 nodes, each a random tree with 5 more arcs, solved one by one.
void small_components(std::uint32_t n, const engine::SolveKnobs& knobs, std::mt19937_64& random) {
    std::vector<double> seconds;
    double error = 0.0;
    for (int run = 0; run < 3; ++run) {
        std::vector<Shape> parts;
        std::vector<std::vector<double>> exacts;
        for (std::uint32_t first = 0; first < n; first += 10) {
            Shape part = engine::families::random_tree(10, random);
            std::uniform_int_distribution<std::uint32_t> node(0, 9);
            for (int extra = 0; extra < 5;) {
                const std::uint32_t a = node(random), b = node(random);
                if (a == b) continue;
                part.add(a, b);
                ++extra;
            }
            exacts.push_back(engine::families::known_potentials(10, random));
            engine::families::consistent_flows(part, exacts.back());
            parts.push_back(std::move(part));
        }
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < parts.size(); ++k) {
            auto solved = engine::solve_component(parts[k].n, parts[k].arcs, {}, knobs);
            if (!solved) {
                fmt::print("| many small components | {} | | failed: {} | | | | |\n", n,
                           solved.error());
                return;
            }
            error = std::max(error, printed_error(solved->potentials, exacts[k]));
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    fmt::print(
        "| many small components (10 nodes) | {} | 1e1 | solved | {:.3f} | per component "
        "| | | | | {} |\n",
        n, seconds[1], error == 0.0 ? "0" : fmt::format("error {}", error));
}

}  // namespace

int main(int argc, char** argv) {
    engine::SolveKnobs knobs;
    std::vector<std::uint32_t> sizes;
    double scale = 10.0;
    int runs = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "scale" && k + 1 < argc) {
            scale = std::stod(argv[++k]);
        } else if (arg == "runs" && k + 1 < argc) {
            runs = std::stoi(argv[++k]);
        } else if (arg == "cholesky") {
            knobs.preconditioner = engine::Preconditioner::IncompleteCholesky;
        } else if (arg == "tree") {
            knobs.preconditioner = engine::Preconditioner::SpanningTree;
        } else if (arg == "cg") {
            knobs.method = engine::SolveMethod::ConjugateGradient;
        } else if (arg != "jacobi") {
            sizes.push_back(static_cast<std::uint32_t>(std::stoul(arg)));
        }
    }
    if (sizes.empty()) sizes = {100'000, 1'000'000};
    fmt::print(
        "| graph | n | potentials | status | solve (s) | core method | iterations | refinements "
        "| core nodes | error bound | wrong digits "
        "|\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::uint32_t n : sizes) {
        for (const Family& family : kFamilies) {
            std::mt19937_64 random(42);
            Shape shape = family.make(n, random);
            const auto exact = engine::families::exact_potentials(shape.n, scale, random);
            engine::families::exact_flows(shape, exact);
            row(family.name, shape, exact, scale, knobs, runs);
        }
        std::mt19937_64 random(42);
        small_components(n, knobs, random);
    }
}
