// Writes that fail in the middle of a file, for the tests of what the writers do then.
//
// FileSizeLimit(bytes): while it lives, the process may write no file past `bytes` bytes
//     (RLIMIT_FSIZE, what `ulimit -f` sets) and ignores SIGXFSZ, as the programs do: such a
//     write fails with "File too large (os error 27)", as a write to a full disk fails with
//     its own error. Destroying it puts the limit and the signal's handling back.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace varnel_testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) throw std::runtime_error("getrlimit");
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit");
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previous_signal_)(int) = SIG_DFL;
};

}  // namespace varnel_testing
