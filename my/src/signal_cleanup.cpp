#include "my/signal_cleanup.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

namespace my {
namespace {

// The names of the listed files, in fixed slots that a writer claims and frees with atomic
// steps.
constexpr std::size_t kSlots = 64;
enum SlotState : int { kFree, kFilling, kHeld };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
std::array<Slot, kSlots> slots;
static_assert(std::atomic<int>::is_always_lock_free);

int hold_name(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t at = 0; at < kSlots; ++at) {
        int expected = kFree;
        if (slots[at].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[at].path, path.c_str(), path.size() + 1);
            slots[at].state.store(kHeld, std::memory_order_release);
            return static_cast<int>(at);
        }
    }
    return -1;
}

void release_name(int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(kFree);
}

constexpr std::array kCleanupSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// kCleanupSignals as a set, to hold them all at once.
sigset_t cleanup_signal_set() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kCleanupSignals) sigaddset(&signals, signal);
    return signals;
}

// Keeps the cleanup signals waiting on this thread while it lives.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t held = cleanup_signal_set();
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

// Set by the handler of the first cleanup signal, before it looks at the slots.
std::atomic<bool> ending{false};
// Threads in a NewFileStep.
std::atomic<int> files_in_step{0};

// A step that a cleanup signal must find either done or not begun, so that it never finds a
// file without its name or a name without its file: creating a new file and taking a slot
// for its name, renaming the file (removing it when that fails) and giving the slot back, or
// removing it and giving the slot back.
// The signals are held on this thread meanwhile, but a handler may run on another thread (a
// worker's): it sets `ending`, then waits for the steps under way. A step counts itself, then
// looks at `ending`. All four in one total order, either the handler sees the step and waits
// for it, or the step sees `ending`: it then begins nothing and waits, signals still held, for
// the handler to end the process, so that no file appears after the handler looked and no
// rename fails on a file the handler removed. A step neither allocates nor takes a lock: the
// handler may be waiting for it on a thread that it interrupted while that thread held the
// allocator's lock, or any other.
class NewFileStep {
  public:
    NewFileStep() {
        files_in_step.fetch_add(1);
        if (ending.load()) {
            files_in_step.fetch_sub(1);
            while (true) ::pause();
        }
    }
    NewFileStep(const NewFileStep&) = delete;
    NewFileStep& operator=(const NewFileStep&) = delete;
    ~NewFileStep() { files_in_step.fetch_sub(1); }

  private:
    // Taken before the step counts itself and given back after.
    const SignalsHeld held_;
};

extern "C" void remove_temporaries_and_end(int number) {
    ending.store(true);
    while (files_in_step.load() != 0) {
    }
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld) ::unlink(slot.path);
    }
    ::signal(number, SIG_DFL);
    // Delivered once the handler returns, with the default action.
    ::raise(number);
}

}  // namespace

ListedFile create_listed_file(const std::string& path) {
    const NewFileStep step;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    const int slot = fd >= 0 ? hold_name(path) : -1;
    errno = error;
    return {fd, slot};
}

int rename_listed_file(const std::string& path, const std::string& target, int slot) {
    const NewFileStep step;
    int error = 0;
    if (::rename(path.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(path.c_str());
    }
    release_name(slot);
    return error;
}

void remove_listed_file(const std::string& path, int slot) {
    const NewFileStep step;
    ::unlink(path.c_str());
    release_name(slot);
}

void remove_temporary_files_on_signals() {
    for (const int signal : kCleanupSignals) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = remove_temporaries_and_end;
        action.sa_mask = cleanup_signal_set();
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace my
