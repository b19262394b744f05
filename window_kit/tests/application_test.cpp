// The start of every window program: what it makes of SIGINT, SIGTERM and SIGHUP, and of an
// exception that nothing catches.
#include "window_kit/application.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "my/replacing_file.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A window program, started as a desktop starts it, is signalled while it writes an output
// file: the new file is removed, the earlier one stays, and the program ends by the signal.
TEST(Application, ASignalMidWriteRemovesTheNewFileAndEndsTheProgramByIt) {
    const varnel_testing::TempDir dir("application_test_");
    const std::string path = dir.write("picks.cho", "earlier picks\n");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (const int reset : {SIGINT, SIGTERM, SIGHUP}) std::signal(reset, SIG_DFL);
            int argc = 1;
            char name[] = "window";
            char* argv[] = {name, nullptr};
            const auto application = window_kit::start_application(argc, argv);
            auto file = my::ReplacingFile::create(path);
            if (!file || !file->write("half of the new picks")) ::_exit(2);
            if (::write(ready[1], "r", 1) != 1) ::_exit(3);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(varnel_testing::entry_count(dir.path()), 2);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(varnel_testing::read_file(path), "earlier picks\n");
        EXPECT_EQ(varnel_testing::entry_count(dir.path()), 1);
    }
}

// A program run in a child process: its exit status (or 128 + the signal) and what it wrote
// on standard error.
struct Ended {
    int status;
    std::string err;
};

Ended run_in_child(const std::function<int()>& program) {
    int err[2];
    if (::pipe(err) != 0) return {-1, ""};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        // On a thread of its own, out of reach of the test framework's handlers, as in main.
        int status = 0;
        std::thread([&] { status = program(); }).join();
        ::_exit(status);
    }
    ::close(err[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

// What a window holds, which must not be taken apart once its making has failed.
struct Held {
    ~Held() { std::fputs("taken apart\n", stderr); }
};

// Nothing is taken apart on the way out: Qt's objects may be half made.
TEST(Application, AnExceptionThatNothingCatchesEndsWithItsMessageAndStatusOne) {
    struct Case {
        const char* name;
        const char* lead;
        std::function<int()> start;
        Ended ended;
    };
    const Case cases[] = {
        {"returns", "Error: ", [] { return 3; }, {3, ""}},
        {"memory",
         "Error: ",
         []() -> int {
             const Held window;
             throw std::bad_alloc();
         },
         {1, "Error: not enough memory for running demo\n"}},
        {"memory, no lead",
         "",
         []() -> int { throw std::bad_alloc(); },
         {1, "not enough memory for running demo\n"}},
        {"other",
         "Error: ",
         []() -> int { throw std::runtime_error("no room for the grid"); },
         {1, "Error: no room for the grid\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended =
            run_in_child([&] { return window_kit::run_window_program("demo", c.lead, c.start); });
        EXPECT_EQ(ended.status, c.ended.status);
        EXPECT_EQ(ended.err, c.ended.err);
    }
}

}  // namespace
