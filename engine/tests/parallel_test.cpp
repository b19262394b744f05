#include "parallel.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/solver.hpp"
#include "engine_testing/double_bits.hpp"
#include "engine_testing/graph_families.hpp"
#include "solve_knobs.hpp"

namespace engine {
namespace {

using testing::bits;

// A well-mixed component solved by the conjugate gradient: its products and sums run over
// many blocks, so every thread has a share.
TEST(Parallel, ThreadsNeverChangeABitOfThePotentials) {
    std::mt19937_64 random(23);
    families::Shape shape = families::well_mixed(10'000, random);
    families::random_flows(shape, random);
    const SolveKnobs knobs{true, SolveMethod::ConjugateGradient, Preconditioner::Jacobi};
    std::vector<std::uint64_t> one_thread;
    {
        const PinnedThreads pinned(1);
        const auto solved = solve_component(shape.n, shape.arcs, {}, knobs);
        ASSERT_TRUE(solved) << solved.error();
        one_thread = bits(solved->potentials);
    }
    for (const int threads : {2, 5}) {
        const PinnedThreads pinned(threads);
        const auto solved = solve_component(shape.n, shape.arcs, {}, knobs);
        ASSERT_TRUE(solved) << solved.error();
        EXPECT_EQ(bits(solved->potentials), one_thread) << threads << " threads";
    }
}

// The same for the sum alone, with a length that is not a whole number of blocks.
TEST(Parallel, SumIsTheSameOnEveryThreadCount) {
    const std::ptrdiff_t n = 10 * kSumBlock + 123;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::vector<double> terms(static_cast<std::size_t>(n));
    for (double& term : terms) term = value(random);
    auto sum = [&] {
        return parallel_sum(n, 0,
                            [&](std::ptrdiff_t i) { return terms[static_cast<std::size_t>(i)]; });
    };
    double one_thread = 0.0;
    {
        const PinnedThreads pinned(1);
        one_thread = sum();
    }
    for (const int threads : {2, 3, 5, 8}) {
        const PinnedThreads pinned(threads);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sum()), std::bit_cast<std::uint64_t>(one_thread))
            << threads << " threads";
    }
}

}  // namespace
}  // namespace engine
