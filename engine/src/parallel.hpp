// How the engine shares the cores: one thread policy, the sizes of work worth a thread, and
// the ways work is shared (a parallel loop, jobs on threads of their own, items made on
// threads and used in order on the caller's, work started alongside the caller's).
// Everything below runs the same on one thread; threads change only how long it takes, never
// a result: a sum adds fixed blocks in a fixed order, whatever the number of threads, and
// every other pass writes disjoint data.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "idle_cores.hpp"

namespace engine {

// A pass over this many entries (arcs, adjacency entries) is worth one more thread.
inline constexpr std::size_t kEntriesPerThread = 1'000'000;
// Reading this many bytes of a list is worth one more thread.
inline constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;
// Below this many nodes a stage of a solve is not worth a thread of its own.
inline constexpr std::size_t kNodesWorthAThread = 20'000;
// Below this many arcs a component's tree is not worth a thread of its own.
inline constexpr std::size_t kArcsWorthAThread = 100'000;
// Terms summed in order before block sums are added; iterations handed out at a time.
inline constexpr std::ptrdiff_t kSumBlock = 4096;
inline constexpr std::ptrdiff_t kLoopChunk = 4096;

// While non-zero, the number of threads of every parallel pass outside a job of run_jobs,
// whatever its size: set by the tests only (engine_testing/pinned_threads.hpp).
inline std::atomic<int> pinned_threads{0};

// Whether this thread runs one of several jobs of run_jobs: the jobs already take the cores,
// so a pass inside one runs on the job's own thread, pinned or not.
inline thread_local bool in_a_job = false;

// How the threads of a pass work together.
enum class Sharing {
    // Steps taken together, each waiting for the slowest thread (the loops of a solve): such
    // passes ask for the cores that other processes leave idle, at least half (idle_cores.hpp).
    lock_step,
    // Jobs that run to their end without waiting for each other (reading a list): every core.
    independent,
};

// The cores the machine offers, at least 1.
inline int cores() {
    // Asking for the core count reads a system file: once is enough.
    static const int count = std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
    return count;
}

// The threads worth waking for `work` units of work when each thread should have at least
// `per_thread` of them: never more than 8, and never more than `sharing` allows.
inline int threads_for(std::size_t work, std::size_t per_thread, Sharing sharing) {
    if (in_a_job) return 1;
    if (const int pinned = pinned_threads; pinned > 0) return pinned;
    // Work for one thread asks nothing of the machine.
    const std::size_t wanted = work / per_thread;
    if (wanted <= 1) return 1;
    const int cap = std::clamp(sharing == Sharing::lock_step ? lock_step_share() : cores(), 1, 8);
    return static_cast<int>(std::min(wanted, static_cast<std::size_t>(cap)));
}

// What the code run on the threads of a parallel pass throws, carried out of it: an
// exception that leaves such a thread ends the program (std::terminate), where memory running
// out must end it with its message. The first exception caught is kept, the calls after it
// are skipped, and rethrow() throws it on the caller's thread once the pass has ended.
// Keeping it allocates nothing: the exception already exists.
class CarriedFailure {
  public:
    template <typename Call>
    void run(Call&& call) noexcept {
        if (failed()) return;
        try {
            call();
        } catch (...) {
            keep(std::current_exception());
        }
    }
    // Whether a call threw. A thread that learns of the failure through an acquire of what
    // the failing thread released afterwards sees it for sure; any other may see it late.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    void keep(std::exception_ptr failure) noexcept {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::move(failure);
        failed_.store(true, std::memory_order_relaxed);
    }

    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::exception_ptr failure_;
};

// Calls body(i) for i = 0 .. n−1, on as many threads as `entries` entries of work are worth.
// Iterations must write disjoint data. A body must not throw out of the loop's threads, and
// cannot: what one throws (std::bad_alloc, most often) is carried out, the iterations not
// begun are skipped, and the first exception reaches the caller after the loop.
// One thread never enters OpenMP: setting up even a team of one allocates, which a small
// component would pay on every pass.
template <typename Body>
void parallel_for(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    [[maybe_unused]] const int threads =
        threads_for(entries, kEntriesPerThread, Sharing::lock_step);
    if (threads == 1) {
        for (std::ptrdiff_t i = 0; i < n; ++i) body(i);
        return;
    }
    CarriedFailure failure;
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, kLoopChunk) num_threads(threads)
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i) failure.run([&] { body(i); });
    failure.rethrow();
}

// The same with a scratch object per thread: body(i, scratch). A scratch that cannot be made
// fails the loop as a body would.
template <typename Scratch, typename Body>
void parallel_for_with(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    [[maybe_unused]] const int threads =
        threads_for(entries, kEntriesPerThread, Sharing::lock_step);
    if (threads == 1) {
        Scratch scratch;
        for (std::ptrdiff_t i = 0; i < n; ++i) body(i, scratch);
        return;
    }
    CarriedFailure failure;
#ifdef _OPENMP
#pragma omp parallel num_threads(threads)
#endif
    {
        std::optional<Scratch> scratch;
        failure.run([&] { scratch.emplace(); });
#ifdef _OPENMP
#pragma omp for schedule(dynamic, kLoopChunk)
#endif
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (scratch) failure.run([&] { body(i, *scratch); });
        }
    }
    failure.rethrow();
}

// Σ body(i) for i = 0 .. n−1. Each block of kSumBlock terms is summed in order, then the
// block sums in order: the blocks do not depend on the thread count, so neither does a bit
// of the result. What a body throws reaches the caller as in parallel_for.
template <typename Body>
double parallel_sum(std::ptrdiff_t n, std::size_t entries, Body&& body) {
    const std::ptrdiff_t blocks = (n + kSumBlock - 1) / kSumBlock;
    auto block_sum = [&](std::ptrdiff_t block) {
        double sum = 0.0;
        const std::ptrdiff_t end = std::min(n, (block + 1) * kSumBlock);
        for (std::ptrdiff_t i = block * kSumBlock; i < end; ++i) sum += body(i);
        return sum;
    };
    const int threads = threads_for(entries, kEntriesPerThread, Sharing::lock_step);
    double total = 0.0;
    if (threads == 1 || blocks < 2) {
        for (std::ptrdiff_t block = 0; block < blocks; ++block) total += block_sum(block);
        return total;
    }
    std::vector<double> sums(static_cast<std::size_t>(blocks));
    CarriedFailure failure;
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(threads)
#endif
    for (std::ptrdiff_t block = 0; block < blocks; ++block) {
        failure.run([&] { sums[static_cast<std::size_t>(block)] = block_sum(block); });
    }
    failure.rethrow();
    for (const double sum : sums) total += sum;
    return total;
}

// The jobs a list of `bytes` bytes is cut into, one per thread.
inline std::size_t jobs_for(std::size_t bytes) {
    return static_cast<std::size_t>(threads_for(bytes, kBytesPerThread, Sharing::independent));
}

// Runs the jobs work(0) ... work(jobs - 1), each on a thread of its own but the first, which
// runs on the caller's; a job whose thread cannot be started runs on the caller's thread.
// A job that throws (memory running out, most often) does not end the program from its
// thread: the other jobs run to their end, every thread is joined, and then the exception of
// the lowest-numbered job that threw reaches the caller.
template <typename Work>
void run_jobs(std::size_t jobs, Work&& work) {
    // A single job, as every list of a small section is, sets nothing up: a file of many
    // small sections costs what their size costs.
    if (jobs == 1) {
        work(std::size_t{0});
        return;
    }
    // Everything is allocated before the first thread starts: nothing below throws while
    // threads are running but the jobs themselves, whose exceptions are kept.
    std::vector<std::exception_ptr> failures(jobs);
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    std::vector<std::size_t> inline_jobs;
    inline_jobs.reserve(jobs);
    auto attempt = [&work, &failures](std::size_t job) {
        const bool outer = std::exchange(in_a_job, true);
        try {
            work(job);
        } catch (...) {
            failures[job] = std::current_exception();
        }
        in_a_job = outer;
    };
    for (std::size_t job = 1; job < jobs; ++job) {
        try {
            workers.emplace_back(attempt, job);
        } catch (...) {
            inline_jobs.push_back(job);
        }
    }
    if (jobs > 0) attempt(0);
    for (const std::size_t job : inline_jobs) attempt(job);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

// Calls body(k) for k = 0 .. count − 1, items of uneven cost (components of different sizes),
// on as many threads as `entries` entries of work are worth: each thread takes the next
// `per_take` items as it comes free. Each thread runs as a job of run_jobs, whose contract
// holds for a body that throws.
template <typename Body>
void for_each_taken(std::size_t count, std::size_t per_take, std::size_t entries, Body&& body) {
    std::atomic<std::size_t> next{0};
    const auto threads =
        static_cast<std::size_t>(threads_for(entries, kEntriesPerThread, Sharing::independent));
    run_jobs(threads, [&](std::size_t /*job*/) {
        for (std::size_t first = next.fetch_add(per_take); first < count;
             first = next.fetch_add(per_take)) {
            const std::size_t last = std::min(count, first + per_take);
            for (std::size_t k = first; k < last; ++k) body(k);
        }
    });
}

// Items 0 .. count − 1 cut into as many runs, in order, as a lock-step pass over `entries`
// entries has threads: one job per run, each on a thread of its own (run_jobs).
class Runs {
  public:
    Runs(std::size_t count, std::size_t entries)
        : count_(count),
          jobs_(static_cast<std::size_t>(
              threads_for(entries, kEntriesPerThread, Sharing::lock_step))) {}

    std::size_t jobs() const { return jobs_; }

    // Calls body(job, first, last) for every job, its run being first .. last − 1.
    template <typename Body>
    void for_each(Body&& body) const {
        run_jobs(jobs_, [&](std::size_t job) {
            body(job, count_ * job / jobs_, count_ * (job + 1) / jobs_);
        });
    }

    // Shares parts 0 .. parts − 1 among the jobs, job j taking j, j + jobs, …: calls
    // body(taken) on every job, `taken` being its parts, in ascending order.
    template <typename Body>
    void share(std::size_t parts, Body&& body) const {
        run_jobs(jobs_, [&](std::size_t job) {
            std::vector<std::size_t> taken;
            for (std::size_t part = job; part < parts; part += jobs_) taken.push_back(part);
            body(taken);
        });
    }

  private:
    std::size_t count_;
    std::size_t jobs_;
};

// The state of one make_and_use_in_order (below): the ring of slots, the next item to take,
// and the failure.
template <typename Slot, typename Make, typename Use>
class InOrderRing {
  public:
    InOrderRing(std::size_t count, std::size_t in_flight, const Make& make, const Use& use)
        : count_(count), make_(make), use_(use), cells_(std::min(count, in_flight)) {}

    // Makes items until none is left to take.
    void make_all() {
        for (std::size_t item = next_++; item < count_; item = next_++) make(item);
    }

    // Uses every item in order, making those no thread has taken; after a failure, lets every
    // thread that waits for a slot go.
    void use_all() {
        failure_.run([&] {
            for (std::size_t item = 0; item < count_ && !failure_.failed(); ++item) {
                // Every item before this one is used, so an item up to this one never waits
                // for its slot.
                for (std::size_t taken = next_.load(); taken <= item;) {
                    if (next_.compare_exchange_weak(taken, taken + 1)) {
                        make(taken);
                        taken = next_.load();
                    }
                }
                Cell& cell = cells_[item % cells_.size()];
                const std::size_t round = item / cells_.size();
                wait_until(cell.made, round + 1);
                if (failure_.failed()) break;
                use_(item, cell.slot);
                cell.used.store(round + 1, std::memory_order_release);
                cell.used.notify_all();
            }
        });
        if (!failure_.failed()) return;
        for (Cell& cell : cells_) {
            cell.used.store(std::numeric_limits<std::size_t>::max(), std::memory_order_release);
            cell.used.notify_all();
        }
    }

    void rethrow() const { failure_.rethrow(); }

  private:
    // A cache line each: threads making items side by side write to slots side by side.
    struct alignas(64) Cell {
        Slot slot;
        // How many items were made in the slot, and how many used from it.
        std::atomic<std::size_t> made{0};
        std::atomic<std::size_t> used{0};
    };

    static void wait_until(const std::atomic<std::size_t>& count, std::size_t value) {
        for (std::size_t now = count.load(std::memory_order_acquire); now < value;
             now = count.load(std::memory_order_acquire)) {
            count.wait(now, std::memory_order_acquire);
        }
    }

    // Makes the item in its slot once the item before it there was used (nothing once the
    // work failed). Failed or not, the item counts as made: the caller waits for nothing
    // that never comes.
    void make(std::size_t item) {
        Cell& cell = cells_[item % cells_.size()];
        const std::size_t round = item / cells_.size();
        wait_until(cell.used, round);
        failure_.run([&] { make_(item, cell.slot); });
        cell.made.store(round + 1, std::memory_order_release);
        cell.made.notify_all();
    }

    std::size_t count_;
    const Make& make_;
    const Use& use_;
    std::vector<Cell> cells_;
    // The next item no thread has taken yet.
    std::atomic<std::size_t> next_{0};
    CarriedFailure failure_;
};

// Items 0 .. count − 1 made on several threads and used in order on the caller's thread,
// each while the ones after it are being made: make(k, slot) makes item k into a slot of a
// ring of at most `in_flight` slots of type Slot, and use(k, slot) then uses it on the
// caller's thread, in ascending order of k. A slot is reused for every in_flight-th item: it
// comes to make() as the use of the item before left it (as Slot() made it the first time),
// so the items in flight at once are bounded whatever `count` is.
// Threads, as many as `entries` entries of work are worth (each a job of run_jobs), take the
// next item as they come free; when an item's turn comes and no thread has taken it yet, the
// caller makes it itself, so every item is used whether or not the threads help. Which thread
// makes an item must change nothing in it.
// What make or use throws (memory running out, most often) never leaves a thread: it stops
// the work, no item after it is used, and once every thread has ended the first exception
// reaches the caller.
template <typename Slot, typename Make, typename Use>
void make_and_use_in_order(std::size_t count, std::size_t in_flight, std::size_t entries,
                           const Make& make, const Use& use) {
    if (count == 0) return;
    InOrderRing<Slot, Make, Use> ring(count, in_flight, make, use);
    const auto threads =
        static_cast<std::size_t>(threads_for(entries, kEntriesPerThread, Sharing::independent));
    run_jobs(threads, [&ring](std::size_t job) {
        if (job == 0) {
            ring.use_all();
        } else {
            ring.make_all();
        }
    });
    ring.rethrow();
}

// The size of a piece of a component's work, which decides whether it is worth a thread of
// its own: a stage over at least kNodesWorthAThread nodes, or a pass over at least
// kArcsWorthAThread arcs.
struct WorkSize {
    std::size_t nodes = 0;
    std::size_t arcs = 0;
};

inline bool worth_a_thread(WorkSize size) {
    return size.nodes >= kNodesWorthAThread || size.arcs >= kArcsWorthAThread;
}

// The result of work that alongside() may have started on a thread of its own, or else
// runs on the caller's thread when its result is asked for. Small work costs no more than the
// call: no shared state is set up for it.
template <typename Work>
class Later {
  public:
    using Result = std::invoke_result_t<Work>;

    Later(Work work, std::future<Result> started)
        : work_(std::move(work)), started_(std::move(started)) {}

    // The result; asked for once.
    Result get() { return started_.valid() ? started_.get() : work_(); }

  private:
    Work work_;
    std::future<Result> started_;
};

// Starts work() on a new thread when `worth_a_thread` (small work does not repay one) and a
// second thread may be had; otherwise work() runs on the caller's thread when its result is
// asked for. Whatever work() reads must stay unchanged until then.
template <typename Work>
Later<Work> alongside(bool worth_a_thread, Work work) {
    if (worth_a_thread && threads_for(2, 1, Sharing::independent) > 1) {
        try {
            return Later<Work>(work, std::async(std::launch::async, work));
        } catch (const std::system_error&) {
            // No thread: run when asked.
        }
    }
    return Later<Work>(std::move(work), {});
}

// The same for a piece of a component's work of the given size (worth_a_thread).
template <typename Work>
Later<Work> alongside(WorkSize size, Work work) {
    return alongside(worth_a_thread(size), std::move(work));
}

}  // namespace engine
