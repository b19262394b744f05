#include "my/signal_cleanup.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "my/output.hpp"
#include "my/replacing_file.hpp"
#include "replacing_file_fixture.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace replacing_file_testing;
using varnel_testing::read_file;

using SignalCleanupTest = ReplacingFileTest;

// How a child process ended: by `signal`, 0 when it ended otherwise or never said it was
// ready; `hung` when it was still there two seconds after the signal, and was killed.
struct Ending {
    int signal = 0;
    bool hung = false;
};

// How a child process running `body` ends when the test sends it `signal`, `delay` after
// `body` wrote a byte to the descriptor it is given to say it is ready. The child starts with
// `signal` at its default action and not held, as a program started from a shell; it leaves
// no core file, and it ends by SIGALRM if it outlives the test's patience.
Ending signal_that_ended(const std::function<void(int)>& body, int signal,
                         std::chrono::microseconds delay) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::signal(signal, SIG_DFL);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, signal);
        ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::alarm(10);
        body(ends[1]);
        ::_exit(2);
    }
    ::close(ends[1]);
    char ready = 0;
    const bool started = child > 0 && ::read(ends[0], &ready, 1) == 1;
    ::close(ends[0]);
    if (child < 0) return {};
    if (started) std::this_thread::sleep_for(delay);
    ::kill(child, started ? signal : SIGKILL);
    int status = 0;
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pid_t waited = 0;
    while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return {0, true};
    }
    if (waited != child || !started || !WIFSIGNALED(status)) return {};
    return {WTERMSIG(status), false};
}

// Every signal that asks a program to end, Ctrl-\ (SIGQUIT) too, removes the new file of a
// write in progress, then ends the process by itself.
TEST_F(SignalCleanupTest, EachEndingSignalRemovesTheNewFileAndEndsTheProcessByItself) {
    const std::string path = dir_.write("out.txt", "earlier");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        const auto write_and_wait = [&](int ready) {
            my::remove_temporary_files_on_signals();
            auto file = my::ReplacingFile::create(path);
            if (!file || !file->write("half of the new") || ::write(ready, "r", 1) != 1) return;
            while (true) ::pause();
        };
        EXPECT_EQ(signal_that_ended(write_and_wait, signal, {}).signal, signal);
        EXPECT_EQ(read_file(path), "earlier");
        EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
    }
}

// The list holds 64 names: a signal removes the first 64 files listed and leaves those
// created beyond them; a file renamed or removed gives its place back to the next one.
TEST_F(SignalCleanupTest, ASignalRemovesTheFirstSixtyFourListedFilesOnly) {
    const auto create_and_wait = [&](int ready) {
        my::remove_temporary_files_on_signals();
        const my::ListedFile removed = my::create_listed_file(dir_.file("removed"));
        my::remove_listed_file(dir_.file("removed"), removed.slot);
        const my::ListedFile renamed = my::create_listed_file(dir_.file("renamed"));
        if (my::rename_listed_file(dir_.file("renamed"), dir_.file("kept"), renamed.slot) != 0) {
            return;
        }
        for (int file = 0; file < 70; ++file) {
            if (my::create_listed_file(dir_.file(std::to_string(file))).fd < 0) return;
        }
        if (::write(ready, "r", 1) != 1) return;
        while (true) ::pause();
    };
    EXPECT_EQ(signal_that_ended(create_and_wait, SIGTERM, {}).signal, SIGTERM);
    EXPECT_EQ(names(), (std::set<std::string>{"64", "65", "66", "67", "68", "69", "kept"}));
}

// Creates, writes and commits or discards new files for `path`, in turn, for ever.
[[noreturn]] void replace_in_turn(const std::string& path) {
    for (bool keep = false;; keep = !keep) {
        auto file = my::ReplacingFile::create(path);
        if (!file) ::_exit(4);
        if (!file->write("new text\n")) ::_exit(5);
        if (keep) {
            if (!file->commit()) ::_exit(6);
        } else {
            file->discard();
        }
    }
}

// A process whose files are created, written and renamed on `writers` threads, the main one
// among them, beside a thread that creates none, as a program's idle workers do: a signal
// may be handled there, on a thread that does not hold it while a file is created or renamed.
// Once its writers run, it writes a byte to `ready`.
[[noreturn]] void replace_on_threads(const fs::path& folder, int writers, int ready) {
    my::remove_temporary_files_on_signals();
    std::thread([] {
        while (true) ::pause();
    }).detach();
    for (int writer = 1; writer < writers; ++writer) {
        std::thread(replace_in_turn, (folder / std::to_string(writer)).string()).detach();
    }
    if (::write(ready, "r", 1) != 1) ::_exit(3);
    replace_in_turn((folder / "0").string());
}

// A signal at any moment, on any thread, leaves none of the new files: each round ends a
// process that replaces files on several threads at a random moment while they run.
TEST_F(SignalCleanupTest, ASignalOnAnyThreadRemovesEveryNewFile) {
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> microseconds(0, 5000);
    for (const int writers : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(writers) + " writing threads");
        for (int writer = 0; writer < writers; ++writer) {
            dir_.write(std::to_string(writer), "earlier");
        }
        constexpr int kRounds = 30;
        // Rounds that left a new file, and rounds that ended otherwise than by the signal (a
        // writer that failed, with its own status).
        int left_files = 0, other_ends = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto replace = [&](int ready) {
                replace_on_threads(dir_.path(), writers, ready);
            };
            const std::chrono::microseconds delay(microseconds(random));
            if (signal_that_ended(replace, SIGTERM, delay).signal != SIGTERM) ++other_ends;
            if (varnel_testing::entry_count(dir_.path()) != writers) {
                ++left_files;
                for (const std::string& name : names()) {
                    if (name.starts_with('.')) fs::remove(dir_.file(name));
                }
            }
        }
        EXPECT_EQ(other_ends, 0) << "of " << kRounds << " rounds";
        EXPECT_EQ(left_files, 0) << "of " << kRounds << " rounds";
    }
}

// The variables that start the child of the test below afresh: its folder, and the
// descriptor to say it is ready on, as "<descriptor>:<folder>".
constexpr const char* kFailingRenamesChild = "SIGNAL_CLEANUP_TEST_FAILING_RENAMES";

// Replaces `path` over and over, each time with a rename that fails: the path became a folder
// that holds a file since the new file was created.
[[noreturn]] void fail_renames(const fs::path& path) {
    while (true) {
        auto file = my::ReplacingFile::create(path.string());
        if (!file) ::_exit(4);
        fs::create_directory(path);
        const int inside = ::creat((path / "inside").c_str(), 0666);
        if (inside < 0) ::_exit(5);
        ::close(inside);
        if (file->commit()) ::_exit(6);
        fs::remove_all(path);
    }
}

// Enough writers that one of them is often within a rename when the signal comes.
constexpr int kWriters = 4;

// Fails renames in `folder` on kWriters threads, the main one among them, beside a thread that
// allocates and frees memory without pause. Once they all run, it writes a byte to `ready`.
[[noreturn]] void fail_renames_beside_an_allocator(const fs::path& folder, int ready) {
    my::remove_temporary_files_on_signals();
    std::thread([] {
        for (std::size_t size = 16;; size = size % 512 + 16) {
            void* volatile block = std::malloc(size);
            std::free(block);
        }
    }).detach();
    for (int writer = 1; writer < kWriters; ++writer) {
        std::thread(fail_renames, folder / std::to_string(writer)).detach();
    }
    if (::write(ready, "r", 1) != 1) ::_exit(3);
    fail_renames(folder / "0");
}

// Runs the child of the test below when the process was started as one, before any test, so
// that the allocator settings it was started with hold from its first allocation on.
[[maybe_unused]] const bool kRanAsChild = [] {
    const char* asked = std::getenv(kFailingRenamesChild);
    if (asked == nullptr) return false;
    const std::string_view text(asked);
    const std::size_t colon = text.find(':');
    fail_renames_beside_an_allocator(fs::path(text.substr(colon + 1)),
                                     std::stoi(std::string(text.substr(0, colon))));
}();

// A signal handled on a thread that it interrupted inside the allocator, which then holds the
// allocator's only arena, waits for the writers' steps under way: none of them may need that
// arena, or the process never ends. A rename that fails builds an error; each round ends, at
// a random moment, a process whose renames all fail, on several threads, started afresh with
// one arena and no per-thread cache, so that every allocation takes the arena's lock.
TEST_F(SignalCleanupTest, ASignalDuringAFailingRenameNeverHangsTheCleanup) {
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> microseconds(2000, 11000);
    constexpr int kRounds = 100;
    int hung = 0, left_files = 0, other_ends = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start_afresh = [&](int ready) {
            ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            const std::string asked = std::to_string(::dup(ready)) + ":" + dir_.path().string();
            ::setenv(kFailingRenamesChild, asked.c_str(), 1);
            ::execl("/proc/self/exe", "signal_cleanup_test", nullptr);
        };
        const Ending ending = signal_that_ended(start_afresh, SIGTERM,
                                                std::chrono::microseconds(microseconds(random)));
        if (ending.hung) {
            ++hung;
        } else if (ending.signal != SIGTERM) {
            ++other_ends;
        }
        bool left = false;
        for (const std::string& name : names()) {
            left = left || name.starts_with('.');
            fs::remove_all(dir_.file(name));
        }
        if (left) ++left_files;
    }
    EXPECT_EQ(hung, 0) << "of " << kRounds << " rounds";
    EXPECT_EQ(left_files, 0) << "of " << kRounds << " rounds";
    EXPECT_EQ(other_ends, 0) << "of " << kRounds << " rounds";
}

}  // namespace
