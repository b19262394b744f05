#include "engine/solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace engine {
namespace {

// A connected graph: a random spanning tree, then random extra arcs up to m in all.
std::vector<LocalArc> well_mixed(std::uint32_t n, std::size_t m, std::mt19937& random) {
    std::vector<LocalArc> arcs;
    std::uniform_real_distribution<double> flow(-5.0, 5.0);
    for (std::uint32_t v = 1; v < n; ++v) {
        arcs.push_back(
            {v, std::uniform_int_distribution<std::uint32_t>(0, v - 1)(random), flow(random)});
    }
    std::uniform_int_distribution<std::uint32_t> node(0, n - 1);
    while (arcs.size() < m) {
        const std::uint32_t a = node(random), b = node(random);
        if (a != b) arcs.push_back({a, b, flow(random)});
    }
    return arcs;
}

// A long path with short chords between nearby nodes: a large diameter.
std::vector<LocalArc> path_like(std::uint32_t n, std::size_t m, std::mt19937& random) {
    std::vector<LocalArc> arcs;
    std::uniform_real_distribution<double> flow(-5.0, 5.0);
    for (std::uint32_t v = 1; v < n; ++v) arcs.push_back({v, v - 1, flow(random)});
    std::uniform_int_distribution<std::uint32_t> node(0, n - 1), reach(1, 5);
    while (arcs.size() < m) {
        const std::uint32_t a = node(random), b = std::min(n - 1, a + reach(random));
        if (a != b) arcs.push_back({b, a, flow(random)});
    }
    return arcs;
}

double relative_difference(const std::vector<double>& x, const std::vector<double>& y) {
    double difference = 0.0, norm = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        difference = std::max(difference, std::fabs(x[k] - y[k]));
        norm = std::max(norm, std::fabs(y[k]));
    }
    return difference / norm;
}

TEST(SolveComponent, EveryMethodAgreesWithTheDecomposition) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::vector<LocalArc> arcs;
        std::uint32_t n;
    } cases[] = {
        {"well mixed", well_mixed(300, 1500, random), 300},
        {"long path", path_like(300, 1500, random), 300},
        {"bare path", path_like(250, 249, random), 250},
        {"parallel arcs", {{1, 0, 2.0}, {1, 0, 3.0}, {2, 1, 1.0}}, 3},
    };
    for (const Case& c : cases) {
        const auto dense = solve_component(c.n, c.arcs, SolveMethod::Dense);
        double sum = 0.0;
        for (double x : dense) sum += x;
        EXPECT_NEAR(sum, 0.0, 1e-9) << c.name;
        for (SolveMethod method : {SolveMethod::Cholesky, SolveMethod::ConjugateGradient}) {
            const auto x = solve_component(c.n, c.arcs, method);
            EXPECT_LT(relative_difference(x, dense), 1e-9) << c.name << " method " << int(method);
        }
        EXPECT_LT(relative_difference(solve_component(c.n, c.arcs), dense), 1e-9) << c.name;
    }
}

TEST(SolveComponent, LargeComponentsTakeASparsePathWithTheSameSolution) {
    std::mt19937 random(11);
    for (const auto& arcs : {well_mixed(600, 3000, random), path_like(600, 3000, random)}) {
        const auto automatic = solve_component(600, arcs);
        const auto dense = solve_component(600, arcs, SolveMethod::Dense);
        EXPECT_LT(relative_difference(automatic, dense), 1e-9);
    }
}

TEST(SolveComponent, NonFiniteFlowsGiveNotANumber) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        for (SolveMethod method : {SolveMethod::Dense, SolveMethod::Cholesky}) {
            const auto x = solve_component(3, {{1, 0, 1.0}, {2, 1, bad}}, method);
            for (double value : x) EXPECT_TRUE(std::isnan(value));
        }
    }
}

}  // namespace
}  // namespace engine
