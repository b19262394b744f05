/*
 * Tests solve_component, which fits potentials to the flows of one connected component, against
 * answers found apart from it. For random flows the reference is a brute-force pseudo-inverse
 * solve in long double; for flows built from known or exact potentials the answer is known
 * outright. The tests sweep the listed methods and preconditioners with and without reduction.
 * They also check the reported error bound, the core the eliminations leave, the sparse choice on
 * large cores, failure when no method reaches the tolerance, exactness of the printed digits,
 * refusal of potentials too large for them, NaN output from non-finite flows, and
 * potential_tolerance.
 */
#include "engine/solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "engine_testing/exact_potentials.hpp"
#include "engine_testing/graph_families.hpp"
#include "solve_knobs.hpp"

namespace engine {
namespace {

using families::Shape;

// The minimum-norm least-squares potentials by brute force, apart from the solver: for a
// connected graph L + 11ᵀ/n is invertible, and as the net inflows c sum to zero its inverse
// maps c onto L⁺c. Solved by Gaussian elimination with partial pivoting in long double.
std::vector<double> pseudo_inverse_solution(const Shape& shape) {
    // a is an n×n row-major matrix whose entries all start at 1/n, which adds 11ᵀ/n to the
    // Laplacian the arcs build below.
    const std::size_t n = shape.n;
    std::vector<long double> a(n * n, 1.0L / static_cast<long double>(n));
    std::vector<long double> c(n, 0.0L);
    // Each arc adds its Laplacian stencil, +1 on both diagonal entries and -1 on both off-diagonal
    // ones, so parallel arcs add up; c takes the flow in at the head and out at the tail.
    for (const LocalArc& arc : shape.arcs) {
        a[arc.head * n + arc.head] += 1;
        a[arc.tail * n + arc.tail] += 1;
        a[arc.head * n + arc.tail] -= 1;
        a[arc.tail * n + arc.head] -= 1;
        c[arc.head] += arc.flow;
        c[arc.tail] -= arc.flow;
    }
    // Forward elimination: each column's pivot is the row at or below the diagonal with the
    // largest magnitude, and the same row operations are applied to c.
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
        }
        // Whole rows of a are swapped together with c, so the system is unchanged; when pivot
        // equals col the swap is a no-op.
        for (std::size_t k = 0; k < n; ++k) std::swap(a[col * n + k], a[pivot * n + k]);
        std::swap(c[col], c[pivot]);
        for (std::size_t r = col + 1; r < n; ++r) {
            const long double factor = a[r * n + col] / a[col * n + col];
            // k starts at col because the columns to the left are already zero in these rows.
            for (std::size_t k = col; k < n; ++k) a[r * n + k] -= factor * a[col * n + k];
            c[r] -= factor * c[col];
        }
    }
    std::vector<double> x(n);
    std::vector<long double> solution(n);
    // Back substitution from the last row up; r-- > 0 runs r from n-1 down to 0 without unsigned
    // wraparound.
    for (std::size_t r = n; r-- > 0;) {
        long double sum = c[r];
        for (std::size_t k = r + 1; k < n; ++k) sum -= a[r * n + k] * solution[k];
        // The long double values are kept for the rows above, so only x is rounded to double.
        solution[r] = sum / a[r * n + r];
        x[r] = static_cast<double>(solution[r]);
    }
    return x;
}

// Max-norm of x − y over x's length; an empty x gives 0.
double largest_difference(const std::vector<double>& x, const std::vector<double>& y) {
    double difference = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        difference = std::max(difference, std::fabs(x[k] - y[k]));
    }
    return difference;
}

// Relative to the largest reference potential: the elimination itself is exact only to the
// rounding of a badly conditioned system.
double relative_difference(const std::vector<double>& x, const std::vector<double>& reference) {
    // The max-norm difference is divided by the largest absolute reference potential.
    double norm = 0.0;
    for (double value : reference) norm = std::max(norm, std::fabs(value));
    return largest_difference(x, reference) / norm;
}

// Default options apart from the tolerance.
SolveOptions with_tolerance(double tolerance) {
    SolveOptions options;
    options.tolerance = tolerance;
    return options;
}

// name labels failure messages.
struct Family {
    const char* name;
    Shape shape;
};

// Eleven shapes of about 200 nodes (the comb 300, the grid 196). Braced lists evaluate left to
// right, so the random ones draw from the generator in a fixed order and a seed fixes every shape.
std::vector<Family> small_shapes(std::mt19937_64& random) {
    std::vector<Family> all{
        {"well-mixed", families::well_mixed(200, random)},
        {"path-like", families::path_like(200, random)},
        {"path", families::path(200)},
        {"random tree", families::random_tree(200, random)},
        {"cycle", families::cycle(200)},
        {"lollipop, one tail", families::lollipop(200, 1, random)},
        {"lollipop, five tails", families::lollipop(200, 5, random)},
        {"barbell", families::barbell(200, random)},
        {"comb", families::comb(300, random)},
        {"grid", families::grid(196)},
        {"power-law", families::power_law(200, random)},
    };
    return all;
}

// Each family gets random flows and one reference. Each of the five settings, with reduction off
// and on, must come within 1e-9 of it relatively and give potentials summing to zero.
TEST(SolveComponent, EveryMethodAndPreconditionerAgreesWithThePseudoInverse) {
    struct Setting {
        SolveMethod method;
        Preconditioner preconditioner;
    };
    const Setting settings[] = {
        {SolveMethod::Dense, Preconditioner::Jacobi},
        {SolveMethod::Cholesky, Preconditioner::Jacobi},
        {SolveMethod::ConjugateGradient, Preconditioner::Jacobi},
        {SolveMethod::ConjugateGradient, Preconditioner::IncompleteCholesky},
        {SolveMethod::ConjugateGradient, Preconditioner::SpanningTree},
    };
    std::mt19937_64 random(7);
    for (Family& family : small_shapes(random)) {
        families::random_flows(family.shape, random);
        const std::vector<double> reference = pseudo_inverse_solution(family.shape);
        for (bool reduce : {false, true}) {
            for (const Setting& setting : settings) {
                // Positional: reduction flag, then method, then preconditioner.
                const SolveKnobs knobs{reduce, setting.method, setting.preconditioner};
                const auto solved =
                    solve_component(family.shape.n, family.shape.arcs, with_tolerance(1e-9), knobs);
                // Enum values are printed as numbers.
                const std::string label = std::string(family.name) + (reduce ? ", reduced" : "") +
                                          ", method " + std::to_string(int(setting.method)) +
                                          ", preconditioner " +
                                          std::to_string(int(setting.preconditioner));
                ASSERT_TRUE(solved) << label;
                EXPECT_LT(relative_difference(solved->potentials, reference), 1e-9) << label;
                // Potentials are fixed only up to a constant; the minimum-norm answer, like the
                // reference, is the one summing to zero.
                double sum = 0.0;
                for (double x : solved->potentials) sum += x;
                EXPECT_NEAR(sum, 0.0, 1e-9) << label;
            }
        }
    }
}

// Flows that are differences of known potentials (in thousandths, summing to zero): the
// exact answer is known, and each method's reported bound must cover its true error.
TEST(SolveComponent, ErrorBoundCoversTheTrueError) {
    // Default options; the found potentials must be within 1e-6 of the exact ones.
    std::mt19937_64 random(9);
    for (Family& family : small_shapes(random)) {
        const std::vector<double> exact = families::known_potentials(family.shape.n, random);
        families::consistent_flows(family.shape, exact);
        for (SolveMethod method :
             {SolveMethod::Dense, SolveMethod::Cholesky, SolveMethod::ConjugateGradient}) {
            const auto solved = solve_component(family.shape.n, family.shape.arcs, {},
                                                SolveKnobs{false, method, Preconditioner::Jacobi});
            ASSERT_TRUE(solved) << family.name;
            const double error = largest_difference(solved->potentials, exact);
            EXPECT_LE(error, 1e-6) << family.name << " method " << int(method);
            // 1e-13 allows for rounding in the difference itself.
            EXPECT_LE(error, solved->error_bound + 1e-13)
                << family.name << " method " << int(method);
        }
    }
}

// Larger shapes with known potentials: the eliminations must leave at most the core and
// recover every other potential exactly.
TEST(SolveComponent, EliminationLeavesOnlyTheCore) {
    std::mt19937_64 random(3);
    struct Case {
        const char* name;
        Shape shape;
        // largest_core bounds core_nodes; path, tree and cycle must reduce to one node.
        std::size_t largest_core;
    } cases[] = {
        {"path", families::path(3000), 1},
        {"random tree", families::random_tree(3000, random), 1},
        {"cycle", families::cycle(3000), 1},
        {"lollipop", families::lollipop(3000, 3, random), 750},
        {"barbell", families::barbell(3000, random), 1500},
        {"comb", families::comb(3000, random), 300},
    };
    for (Case& c : cases) {
        const std::vector<double> exact = families::known_potentials(c.shape.n, random);
        families::consistent_flows(c.shape, exact);
        // No knobs given, so the solver picks the method itself.
        const auto solved = solve_component(c.shape.n, c.shape.arcs, with_tolerance(1e-9));
        ASSERT_TRUE(solved) << c.name;
        EXPECT_LE(solved->core_nodes, c.largest_core) << c.name;
        // A one-node core means the eliminations solved everything, which must show as the Reduced
        // method.
        if (c.largest_core == 1) {
            EXPECT_EQ(solved->method, SolveMethod::Reduced) << c.name;
        }
        EXPECT_LT(largest_difference(solved->potentials, exact), 1e-9) << c.name;
    }
}

TEST(SolveComponent, KnownPotentialsOfSmallGraphs) {
    struct Case {
        const char* name;
        std::uint32_t n;
        std::vector<LocalArc> arcs;
        std::vector<double> potentials;
    } cases[] = {
        {"one arc", 2, {{1, 0, 3.0}}, {-1.5, 1.5}},
        {"triangle", 3, {{1, 0, 1.0}, {2, 1, 1.0}, {2, 0, 3.0}}, {-4.0 / 3, 0.0, 4.0 / 3}},
        // The two parallel arcs are fitted by their mean, 2.5.
        {"parallel arcs with a tail", 3, {{1, 0, 2.0}, {1, 0, 3.0}, {2, 1, 1.0}}, {-2.0, 0.5, 1.5}},
        {"no flow", 4, {{1, 0, 0.0}, {2, 1, 0.0}, {3, 2, 0.0}, {0, 3, 0.0}}, {0, 0, 0, 0}},
    };
    // Worked example, parallel arcs with a tail: the fitted differences 2.5 and 1 give potentials
    // 0, 2.5 and 3.5, and subtracting their mean 2 gives −2, 0.5, 1.5.
    for (const Case& c : cases) {
        for (bool reduce : {false, true}) {
            const auto solved = solve_component(
                c.n, c.arcs, {}, SolveKnobs{reduce, std::nullopt, Preconditioner::Jacobi});
            ASSERT_TRUE(solved) << c.name;
            for (std::size_t k = 0; k < c.n; ++k) {
                EXPECT_NEAR(solved->potentials[k], c.potentials[k], 1e-12) << c.name << " " << k;
            }
        }
    }
}

TEST(SolveComponent, LargeCoresTakeASparsePathWithTheSameSolution) {
    std::mt19937_64 random(11);
    // 600-node cores must not take the dense method, and must still match the reference.
    for (Shape shape : {families::well_mixed(600, random), families::path_like(600, random)}) {
        families::random_flows(shape, random);
        const auto automatic = solve_component(shape.n, shape.arcs, with_tolerance(1e-9));
        ASSERT_TRUE(automatic);
        EXPECT_NE(automatic->method, SolveMethod::Dense);
        EXPECT_LT(relative_difference(automatic->potentials, pseudo_inverse_solution(shape)), 1e-9);
    }
}

// Sizes that take the dense path, the sparse ones, and the eliminations alone (a cycle).
TEST(SolveComponent, FailsWhenNoMethodReachesTheTolerance) {
    std::mt19937_64 random(5);
    // n = 0 selects a 50-node cycle instead of a well-mixed shape.
    for (std::uint32_t n : {100u, 600u, 0u}) {
        Shape shape = n ? families::well_mixed(n, random) : families::cycle(50);
        families::random_flows(shape, random);
        SolveOptions options;
        // No method can reach 1e-300, so each size must fail.
        options.tolerance = 1e-300;
        const auto solved = solve_component(shape.n, shape.arcs, options);
        ASSERT_FALSE(solved) << n;
        // The error text is compared exactly.
        EXPECT_EQ(solved.error(),
                  "no solve method reached the precision of the printed potentials");
    }
}

// Shapes where the potentials are large or the graph long, with potentials that fill a
// double's bits: every potential, rounded to 4 decimals, must be the exact answer's rounding.
TEST(SolveComponent, EveryPrintedDigitIsExactOnLongGraphsAndLargePotentials) {
    struct Case {
        const char* name;
        Shape shape;
        families::ExactPotentials exact;
    };
    std::mt19937_64 random(17);
    std::vector<Case> cases;
    {
        // Tail potentials climb by 2,500 to 7,500 per node, to about 1.5e8.
        Shape shape = families::complete_with_tail(5, 20'000);
        auto exact = families::exact_potentials(shape.n, 2e8, random);
        families::climbing_path(exact, 0, 5, 2'500, 7'500, random);
        cases.push_back({"complete core with a long tail", std::move(shape), std::move(exact)});
    }
    {
        // A well-mixed core whose tail climbs to about 1e9.
        Shape shape = families::well_mixed(500, random);
        families::path_part(shape, 0, 20'000);
        auto exact = families::exact_potentials(shape.n, 1.5e9, random);
        families::climbing_path(exact, 0, 500, 25'000, 75'000, random);
        cases.push_back({"well-mixed core with a tail to 1e9", std::move(shape), std::move(exact)});
    }
    cases.push_back(
        {"ladder", families::ladder(10'000), families::exact_potentials(10'000, 150, random)});
    cases.push_back({"path with large potentials", families::path(100),
                     families::exact_potentials(100, 5e8, random)});
    cases.push_back({"well-mixed at 1e9", families::well_mixed(3'000, random),
                     families::exact_potentials(3'000, 1e9, random)});
    cases.push_back({"well-mixed at 8e9", families::well_mixed(3'000, random),
                     families::exact_potentials(3'000, 8e9, random)});
    // Flows are made exact from the potentials and solved with default options; each potential,
    // rounded for printing, is compared with its scaled truth.
    for (Case& c : cases) {
        families::exact_flows(c.shape, c.exact);
        const auto solved = solve_component(c.shape.n, c.shape.arcs);
        ASSERT_TRUE(solved) << c.name << ": " << solved.error();
        EXPECT_LE(solved->error_bound, 1e-6) << c.name;
        const std::vector<families::Scaled> truths = families::scaled_truths(c.exact);
        // Mismatches are counted, so a failure gives a single message per case.
        std::size_t wrong = 0;
        for (std::size_t v = 0; v < c.shape.n; ++v) {
            wrong += !families::printed_exactly(families::printed_units(solved->potentials[v]),
                                                truths[v]);
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

// Potentials beyond about 1.7e10 leave a double no room for their 4th decimal.
TEST(SolveComponent, RefusesPotentialsTooLargeForTheirDecimals) {
    std::mt19937_64 random(19);
    // Both scales are above the roughly 1.7e10 limit, so the solve must fail with the tolerance
    // message.
    for (double scale : {1e11, 1e13}) {
        Shape shape = families::well_mixed(2'000, random);
        families::exact_flows(shape, families::exact_potentials(shape.n, scale, random));
        const auto solved = solve_component(shape.n, shape.arcs);
        ASSERT_FALSE(solved) << scale;
        EXPECT_EQ(solved.error(),
                  "no solve method reached the precision of the printed potentials");
    }
}

TEST(SolveComponent, NonFiniteFlowsGiveNotANumber) {
    // A NaN or infinite flow still counts as success, but every potential is NaN.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        const std::vector<LocalArc> arcs{{1, 0, 1.0}, {2, 1, bad}};
        const auto solved = solve_component(3, arcs);
        ASSERT_TRUE(solved);
        for (double value : solved->potentials) EXPECT_TRUE(std::isnan(value));
    }
}

// Weights e⁴ and e⁻⁴ both get a quarter of 1e-6, symmetric in the logarithm, while 1.5 and 0 keep
// 1e-6.
TEST(PotentialTolerance, KeepsWeightsToTheSameStandard) {
    EXPECT_EQ(potential_tolerance(1.5), 1e-6);
    EXPECT_EQ(potential_tolerance(std::exp(4.0)), 1e-6 / 4.0);
    EXPECT_EQ(potential_tolerance(std::exp(-4.0)), 1e-6 / 4.0);
    EXPECT_EQ(potential_tolerance(0.0), 1e-6);
}

}  // namespace
}  // namespace engine
