// How the solver shares the cores: one thread policy, one parallel loop, and work started
// alongside the caller's. Everything below runs the same on one thread; threads change only
// how long it takes, never a result (sums keep a fixed order for a given thread count).
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <type_traits>

namespace engine {

// The threads worth waking for a pass over this many entries (arcs, adjacency entries):
// only a large system repays them, and on a busy machine idle threads cost more than they
// give, so at most half the cores are asked for.
inline int worker_threads(std::size_t entries) {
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

// Σ body(i) for i = 0 .. n−1; static shares keep the order of the partial sums fixed.
template <typename Body>
double parallel_sum(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    [[maybe_unused]] const int threads = worker_threads(entries);
    double sum = 0.0;
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(threads) reduction(+ : sum) if (threads > 1)
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i) sum += body(i);
    return sum;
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
