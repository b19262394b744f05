// Memory that runs out on purpose, for the tests of what the programs do then.
//
// sanitized: true in a build under AddressSanitizer, whose allocator reserves terabytes of
//     address space and ends the process itself when memory runs out: the tests below do
//     not apply there and are skipped.
// AddressSpaceLimit(room): lowers the process's address-space limit (RLIMIT_AS, what
//     `ulimit -v` sets) to its present size plus `room` bytes; destroying it puts the limit
//     back. Every thread of the process is held to it meanwhile.
// FailingAllocations(bytes, threads): while it lives, every allocation through operator new
//     of at least `bytes` bytes throws std::bad_alloc, as in a process whose memory is
//     exhausted: on every thread, or with FailingOn::other_threads on every thread but the
//     one that made it, so that only the threads a parallel pass starts meet the failure.
//     It needs the replacement operator new of "varnel_testing/failing_new.hpp".
#pragma once

#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_TESTING_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_TESTING_SANITIZED 1
#endif
#endif
#ifndef VARNEL_TESTING_SANITIZED
#define VARNEL_TESTING_SANITIZED 0
#endif

namespace varnel_testing {

inline constexpr bool sanitized = VARNEL_TESTING_SANITIZED;

class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        if (::getrlimit(RLIMIT_AS, &previous_) != 0) throw std::runtime_error("getrlimit");
        rlimit lowered = previous_;
        lowered.rlim_cur = present_size() + room;
        if (::setrlimit(RLIMIT_AS, &lowered) != 0) throw std::runtime_error("setrlimit");
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &previous_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    // "VmSize" of /proc/self/status, in bytes.
    static std::uint64_t present_size() {
        std::ifstream status("/proc/self/status");
        for (std::string key; status >> key;) {
            if (key == "VmSize:") {
                std::uint64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
        }
        throw std::runtime_error("no VmSize in /proc/self/status");
    }

    rlimit previous_{};
};

// The smallest allocation that fails; none while it is at its largest.
inline std::atomic<std::size_t> failing_from{SIZE_MAX};
// Whether this thread's allocations never fail.
inline thread_local bool allocations_spared = false;

enum class FailingOn { every_thread, other_threads };

class FailingAllocations {
  public:
    explicit FailingAllocations(std::size_t bytes, FailingOn on = FailingOn::every_thread) {
        allocations_spared = on == FailingOn::other_threads;
        failing_from = bytes;
    }
    ~FailingAllocations() {
        failing_from = SIZE_MAX;
        allocations_spared = false;
    }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace varnel_testing
