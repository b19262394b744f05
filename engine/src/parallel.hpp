// How the solver shares the cores: one thread policy, one parallel loop, and work started
// alongside the caller's. Everything below runs the same on one thread; threads change only
// how long it takes, never a result: a sum adds fixed blocks in a fixed order, whatever the
// number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

// While non-zero, the number of threads of every parallel pass, whatever its size.
inline std::atomic<int> pinned_threads{0};

// Pins the thread count while it lives, so that results on one thread and on several can be
// compared.
class PinnedThreads {
  public:
    explicit PinnedThreads(int threads) { pinned_threads = threads; }
    ~PinnedThreads() { pinned_threads = 0; }
    PinnedThreads(const PinnedThreads&) = delete;
    PinnedThreads& operator=(const PinnedThreads&) = delete;
};

// The threads worth waking for a pass over this many entries (arcs, adjacency entries):
// only a large system repays them, and on a busy machine idle threads cost more than they
// give, so at most half the cores are asked for.
inline int worker_threads(std::size_t entries) {
    if (const int pinned = pinned_threads; pinned > 0) return pinned;
    constexpr std::size_t kEntriesPerThread = 1'000'000;
    const auto wanted = static_cast<int>(entries / kEntriesPerThread);
    // Asking for the core count reads a system file: once is enough.
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(wanted, cores / 2), 1, 8);
}

// Calls body(i) for i = 0 .. n−1, on as many threads as `entries` entries of work are worth.
// Iterations must write disjoint data.
template <typename Body>
void parallel_for(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    [[maybe_unused]] const int threads = worker_threads(entries);
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 4096) num_threads(threads) if (threads > 1)
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i) body(i);
}

// The same with a scratch object per thread: body(i, scratch).
template <typename Scratch, typename Body>
void parallel_for_with(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    [[maybe_unused]] const int threads = worker_threads(entries);
#ifdef _OPENMP
#pragma omp parallel num_threads(threads) if (threads > 1)
#endif
    {
        Scratch scratch;
#ifdef _OPENMP
#pragma omp for schedule(dynamic, 4096)
#endif
        for (std::ptrdiff_t i = 0; i < n; ++i) body(i, scratch);
    }
}

// Σ body(i) for i = 0 .. n−1. Each block of kSumBlock terms is summed in order, then the
// block sums in order: the blocks do not depend on the thread count, so neither does a bit
// of the result.
inline constexpr std::ptrdiff_t kSumBlock = 4096;

template <typename Body>
double parallel_sum(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    const std::ptrdiff_t blocks = (n + kSumBlock - 1) / kSumBlock;
    auto block_sum = [&](std::ptrdiff_t block) {
        double sum = 0.0;
        const std::ptrdiff_t end = std::min(n, (block + 1) * kSumBlock);
        for (std::ptrdiff_t i = block * kSumBlock; i < end; ++i) sum += body(i);
        return sum;
    };
    const int threads = worker_threads(entries);
    double total = 0.0;
    if (threads == 1 || blocks < 2) {
        for (std::ptrdiff_t block = 0; block < blocks; ++block) total += block_sum(block);
        return total;
    }
    std::vector<double> sums(static_cast<std::size_t>(blocks));
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(threads)
#endif
    for (std::ptrdiff_t block = 0; block < blocks; ++block) {
        sums[static_cast<std::size_t>(block)] = block_sum(block);
    }
    for (const double sum : sums) total += sum;
    return total;
}

// Starts work() on a new thread when `worth_a_thread` (small work does not repay one) and a
// thread can be had; otherwise work() runs on the caller's thread when its result is asked
// for. Whatever work() reads must stay unchanged until then.
template <typename Work>
std::future<std::invoke_result_t<Work>> alongside(bool worth_a_thread, Work work) {
    if (worth_a_thread) {
        try {
            return std::async(std::launch::async, work);
        } catch (const std::system_error&) {
            // No thread: run when asked.
        }
    }
    return std::async(std::launch::deferred, work);
}

}  // namespace engine
