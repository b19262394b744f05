// Spawn attributes that start a program with every signal's handling at its default,
// whatever the test process set, so that what the program shows is what it set itself.
#pragma once

#include <signal.h>
#include <spawn.h>

namespace varnel_testing {

class DefaultSignals {
  public:
    DefaultSignals() {
        posix_spawnattr_init(&attributes_);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    DefaultSignals(const DefaultSignals&) = delete;
    DefaultSignals& operator=(const DefaultSignals&) = delete;
    ~DefaultSignals() { posix_spawnattr_destroy(&attributes_); }

    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

}  // namespace varnel_testing
