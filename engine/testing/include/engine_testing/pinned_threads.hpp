// Pins the thread count of the engine's parallel passes for the tests that compare results
// on one thread and on several.
#pragma once

#include "parallel.hpp"

namespace engine {

// While it lives, every parallel pass outside a job of run_jobs takes `threads` threads,
// whatever its size.
class PinnedThreads {
  public:
    explicit PinnedThreads(int threads) { pinned_threads = threads; }
    ~PinnedThreads() { pinned_threads = 0; }
    PinnedThreads(const PinnedThreads&) = delete;
    PinnedThreads& operator=(const PinnedThreads&) = delete;
};

}  // namespace engine
