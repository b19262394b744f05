#include "parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <new>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/solver.hpp"
#include "engine_testing/double_bits.hpp"
#include "engine_testing/graph_families.hpp"
#include "engine_testing/pinned_threads.hpp"
#include "idle_cores.hpp"
#include "solve_knobs.hpp"
#include "varnel_testing/failing_new.hpp"
#include "varnel_testing/memory.hpp"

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

// Lock-step passes take the cores other processes leave idle, rounded to the nearest, and at
// least half of them; half while nothing is known of the others.
TEST(Parallel, LockStepTakesTheIdleCoresAndAtLeastHalf) {
    struct Case {
        int cores;
        std::optional<double> busy;
        int share;
    };
    const Case cases[] = {
        {8, std::nullopt, 4}, {8, 0.0, 8}, {8, 1.4, 7}, {8, 2.6, 5}, {8, 6.0, 4},
        {8, 12.0, 4},         {2, 0.3, 2}, {2, 1.0, 1}, {1, 0.0, 1}, {16, 0.0, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lock_step_share(c.cores, c.busy), c.share)
            << c.cores << " cores, " << c.busy.value_or(-1.0) << " busy";
    }
}

// The machine's line of /proc/stat, in ticks of 1/100 s: user nice system idle iowait irq
// softirq steal, then guest times that user already holds.
TEST(Parallel, CpuTimesFromTheMachinesLine) {
    const auto times =
        parse_cpu_line("cpu  100 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4 5 6 7 8\n", 100.0);
    ASSERT_TRUE(times);
    EXPECT_DOUBLE_EQ(times->busy, 1.71);   // 100 + 20 + 30 + 6 + 7 + 8
    EXPECT_DOUBLE_EQ(times->total, 6.21);  // and idle 400 + iowait 50
    for (const std::string_view bad :
         {"intr 1 2 3 4 5 6 7 8", "cpu  1 2 3 x 5 6 7 8", "cpu  1 2 3 4 5 6 7\n", ""}) {
        EXPECT_FALSE(parse_cpu_line(bad, 100.0)) << bad;
    }
}

// Of 16 s of the machine's time, 6 s were busy, 2 s of them this process's own: the others
// kept 4/16 of 8 cores busy.
TEST(Parallel, OthersAreTheBusyTimeLessTheProcesssOwn) {
    const CpuTimes before{10.0, 80.0, 1.0};
    const CpuTimes after{16.0, 96.0, 3.0};
    EXPECT_DOUBLE_EQ(others_busy_cores(before, after, 8), 2.0);
    EXPECT_DOUBLE_EQ(others_busy_cores(before, CpuTimes{11.0, 96.0, 3.0}, 8), 0.0);
    EXPECT_DOUBLE_EQ(others_busy_cores(before, before, 8), 0.0);
}

// A job that runs out of memory on a thread of its own reaches the caller once every job has
// ended, instead of ending the program; of two jobs that throw, the lower-numbered's
// exception is the one that reaches it.
TEST(Parallel, AJobsExceptionReachesTheCallerAfterEveryJobEnded) {
    std::atomic<int> ended{0};
    EXPECT_THROW(run_jobs(4,
                          [&](std::size_t job) {
                              ++ended;
                              if (job == 2) throw std::bad_alloc();
                          }),
                 std::bad_alloc);
    EXPECT_EQ(ended, 4);
    try {
        run_jobs(5, [](std::size_t job) {
            if (job == 3 || job == 1) throw std::runtime_error(std::to_string(job));
        });
        ADD_FAILURE() << "no exception reached the caller";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "1");
    }
}

// Jobs side by side already take the cores: a pass inside one runs on its thread, pinned or
// not, and the caller's thread, which runs a job too, has its threads back after.
TEST(Parallel, APassInsideOneOfSeveralJobsRunsOnItsThread) {
    const PinnedThreads pinned(4);
    constexpr std::size_t kLarge = std::size_t{1} << 40;
    std::vector<int> inside(3, 0);
    run_jobs(inside.size(),
             [&](std::size_t job) { inside[job] = threads_for(kLarge, 1, Sharing::independent); });
    EXPECT_EQ(inside, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(threads_for(kLarge, 1, Sharing::independent), 4);
    int alone = 0;
    run_jobs(1, [&](std::size_t) { alone = threads_for(kLarge, 1, Sharing::independent); });
    EXPECT_EQ(alone, 4);
}

// Memory running out inside a parallel loop, on one of four threads: the allocation fails in
// the middle of the loop, and std::bad_alloc reaches the caller once the loop has ended,
// where the run turns it into its out-of-memory message, instead of ending the program from
// the loop's thread. So for each kind of loop.
TEST(Parallel, AnAllocationFailingInsideALoopReachesTheCaller) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process";
    constexpr std::ptrdiff_t kIterations = 200'000;
    constexpr std::ptrdiff_t kFailing = 123'456;
    constexpr std::size_t kLarge = std::size_t{4} << 20;
    const PinnedThreads pinned(4);
    // Only the failing iteration asks for that much.
    const auto allocate = [](std::ptrdiff_t i) {
        return std::vector<char>(i == kFailing ? kLarge : 1).size();
    };
    const varnel_testing::FailingAllocations failing(kLarge);
    std::atomic<std::ptrdiff_t> done{0};
    EXPECT_THROW(parallel_for(kIterations, std::size_t{1} << 30,
                              [&](std::ptrdiff_t i) {
                                  allocate(i);
                                  ++done;
                              }),
                 std::bad_alloc);
    EXPECT_LT(done, kIterations);
    EXPECT_THROW(
        parallel_for_with<std::vector<char>>(kIterations, std::size_t{1} << 30,
                                             [&](std::ptrdiff_t i, std::vector<char>& scratch) {
                                                 scratch.resize(i == kFailing ? kLarge : 1);
                                             }),
        std::bad_alloc);
    EXPECT_THROW(
        (void)parallel_sum(kIterations, std::size_t{1} << 30,
                           [&](std::ptrdiff_t i) { return static_cast<double>(allocate(i)); }),
        std::bad_alloc);
}

// Items made on four threads into a ring of four slots, used on the caller's thread: every
// item is used, in order, and each is made into its slot as the use of the item four before
// left it, so the slot of item k has seen k mod 4, k mod 4 + 4, ..., k.
TEST(Parallel, ItemsMadeOnThreadsAreUsedInOrderOnTheCallersThread) {
    const PinnedThreads pinned(4);
    constexpr std::size_t kItems = 1000;
    constexpr std::size_t kInFlight = 4;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> used;
    make_and_use_in_order<std::vector<std::size_t>>(
        kItems, kInFlight, 0,
        [](std::size_t k, std::vector<std::size_t>& slot) { slot.push_back(k); },
        [&](std::size_t k, const std::vector<std::size_t>& slot) {
            std::vector<std::size_t> seen;
            for (std::size_t item = k % kInFlight; item <= k; item += kInFlight) {
                seen.push_back(item);
            }
            EXPECT_EQ(slot, seen) << k;
            EXPECT_EQ(std::this_thread::get_id(), caller) << k;
            used.push_back(k);
        });
    std::vector<std::size_t> every(kItems);
    std::iota(every.begin(), every.end(), std::size_t{0});
    EXPECT_EQ(used, every);
}

// Memory running out while an item is made, on whichever thread makes it, or while one is
// used: no item from the failed one on is used, the threads that wait for a slot are let go,
// and std::bad_alloc reaches the caller.
TEST(Parallel, AnAllocationFailingWhileItemsAreMadeOrUsedReachesTheCaller) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process";
    const PinnedThreads pinned(4);
    constexpr std::size_t kItems = 2000;
    constexpr std::size_t kFailing = 1234;
    constexpr std::size_t kLarge = std::size_t{4} << 20;
    for (const bool in_use : {false, true}) {
        std::vector<std::size_t> used;
        used.reserve(kItems);
        {
            const varnel_testing::FailingAllocations failing(kLarge);
            EXPECT_THROW(make_and_use_in_order<std::vector<char>>(
                             kItems, 8, 0,
                             [&](std::size_t k, std::vector<char>& slot) {
                                 slot.resize(!in_use && k == kFailing ? kLarge : 1);
                             },
                             [&](std::size_t k, std::vector<char>& slot) {
                                 if (in_use && k == kFailing) slot.resize(kLarge);
                                 used.push_back(k);
                             }),
                         std::bad_alloc)
                << in_use;
        }
        std::vector<std::size_t> first(used.size());
        std::iota(first.begin(), first.end(), std::size_t{0});
        EXPECT_EQ(used, first) << in_use;
        if (in_use) {
            EXPECT_EQ(used.size(), kFailing);
        } else {
            EXPECT_LE(used.size(), kFailing);
        }
    }
}

}  // namespace
}  // namespace engine
