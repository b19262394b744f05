#include "pair_solve.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/solver.hpp"
#include "engine_testing/double_bits.hpp"
#include "solve_knobs.hpp"

namespace engine {
namespace {

using testing::bits;

// The general solve, kept off the closed form by naming its method: it eliminates one node
// into the other, as it does for every pair.
ComponentSolve general_solve(const std::vector<LocalArc>& arcs) {
    SolveKnobs knobs;
    knobs.method = SolveMethod::Dense;
    auto solved = solve_component(2, arcs, SolveOptions{}, knobs);
    EXPECT_TRUE(solved) << solved.error();
    return solved ? *solved : ComponentSolve{};
}

// Every pair gets the potentials the general solve gives, to the bit: ties of the 4th
// decimal (7.485 / 4 = 1.87125) included, where one unit in the last place changes a printed
// digit.
TEST(PairSolve, SameBitsAsTheGeneralSolve) {
    std::vector<std::vector<LocalArc>> cases = {
        {{1, 0, 3.742}, {1, 0, 3.743}},
        {{0, 1, 3.742}, {1, 0, -3.743}},
        {{1, 0, 0.0}},
        {{1, 0, -1.663}, {0, 1, 8.06}, {1, 0, 5.437}},
        {{1, 0, 1e12 / 3.0}},
    };
    std::mt19937_64 random(25);
    std::uniform_int_distribution<int> thousandths(-20'000, 20'000), count(1, 6), side(0, 1);
    for (int c = 0; c < 2000; ++c) {
        std::vector<LocalArc>& arcs = cases.emplace_back();
        for (int a = count(random); a > 0; --a) {
            const auto head = static_cast<std::uint32_t>(side(random));
            arcs.push_back({head, 1 - head, thousandths(random) / 1000.0});
        }
    }
    for (const auto& arcs : cases) {
        const auto solved = solve_component(2, arcs);
        ASSERT_TRUE(solved) << solved.error();
        const ComponentSolve general = general_solve(arcs);
        EXPECT_EQ(bits(solved->potentials), bits(general.potentials)) << arcs.front().flow;
        EXPECT_LE(solved->error_bound, 1e-6);
    }
}

// Where the closed form cannot show the tolerance, or its arithmetic leaves the normal range,
// it gives the component to the general solve.
TEST(PairSolve, LeavesToTheGeneralSolve) {
    const std::vector<std::vector<LocalArc>> cases = {
        {{1, 0, 1e13}}, {{1, 0, 1e-250}}, {{1, 0, 1e250}}, {{1, 1, 2.0}, {1, 0, 1.0}}, {},
    };
    for (const auto& arcs : cases) EXPECT_FALSE(solve_pair(arcs, 1e-6));
}

}  // namespace
}  // namespace engine
