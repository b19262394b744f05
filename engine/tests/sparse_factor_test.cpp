#include "../src/sparse_factor.hpp"

#include <gtest/gtest.h>

#include <random>

#include "../src/laplacian.hpp"
#include "engine/solver.hpp"
#include "engine_testing/exact_potentials.hpp"
#include "engine_testing/graph_families.hpp"
#include "solve_knobs.hpp"

namespace engine {
namespace {

// The factor grounds the last node: for flows that are differences of known potentials it
// gives those potentials less the last one's.
TEST(SparseFactor, SolvesTheGroundedSystem) {
    const families::Shape shape = families::ladder(2'000);
    std::vector<double> potentials(shape.n);
    for (std::uint32_t v = 0; v < shape.n; ++v) potentials[v] = static_cast<double>(v % 7) - 3.0;
    Eigen::VectorXd c = Eigen::VectorXd::Zero(shape.n);
    for (const LocalArc& arc : shape.arcs) {
        const double flow = potentials[arc.head] - potentials[arc.tail];
        c[arc.head] += flow;
        c[arc.tail] -= flow;
    }
    const auto factor = SparseFactor::make(sparse_laplacian(merge_arcs(shape.n, shape.arcs)));
    ASSERT_TRUE(factor);
    const Eigen::VectorXd x = (*factor)(c);
    for (std::uint32_t v = 0; v < shape.n; ++v) {
        EXPECT_NEAR(x[v], potentials[v] - potentials[shape.n - 1], 1e-9) << v;
    }
}

// On a long graph with large potentials the factor alone is off in the 4th decimal; the
// refinement passes, each reusing the factor, bring every printed digit right.
TEST(SparseFactor, RefinementMakesEveryPrintedDigitExact) {
    std::mt19937_64 random(31);
    families::Shape shape = families::ladder(20'000);
    const families::ExactPotentials exact = families::exact_potentials(shape.n, 1e9, random);
    families::exact_flows(shape, exact);
    const auto solved = solve_component(
        shape.n, shape.arcs, {}, SolveKnobs{false, SolveMethod::Cholesky, Preconditioner::Jacobi});
    ASSERT_TRUE(solved) << solved.error();
    EXPECT_GE(solved->refinements, 1);
    const std::vector<families::Scaled> truths = families::scaled_truths(exact);
    std::size_t wrong = 0;
    for (std::uint32_t v = 0; v < shape.n; ++v) {
        wrong +=
            !families::printed_exactly(families::printed_units(solved->potentials[v]), truths[v]);
    }
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace engine
