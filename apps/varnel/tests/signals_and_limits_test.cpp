// How the built program ends when it is stopped or held back: by a signal in the middle of
// a write, on a standard output that cannot be written, under a file-size limit, and when
// its memory runs out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "my/process.hpp"
#include "varnel_fixture.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/refused_start.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace varnel_run_testing;
using varnel_testing::read_file;

// Starts the built program with `args`, its standard output on `stdout_fd` (the null device
// when -1) and its standard error into `err_file`, with `attributes` when given; its process
// id, or -1.
pid_t spawn_program(const std::vector<std::string>& args, int stdout_fd,
                    const std::string& err_file, const posix_spawnattr_t* attributes) {
    std::vector<std::string> argv_text = {VARNEL_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd < 0) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    pid_t pid = -1;
    if (posix_spawn(&pid, VARNEL_PROGRAM, &actions, attributes, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The built program started with the given signals at their default action and unblocked,
// standard output thrown away and standard error into `err_file`, and without core files; its
// process id, or -1.
pid_t start_program(const std::vector<std::string>& args, const std::string& err_file) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const pid_t pid = spawn_program(args, -1, err_file, &attributes);
    posix_spawnattr_destroy(&attributes);
    const rlimit no_core{0, 0};
    if (pid > 0) ::prlimit(pid, RLIMIT_CORE, &no_core, nullptr);
    return pid;
}

// Starts the built program with `args` and stops it the moment a file whose name begins with
// `prefix` is created in `folder`. True when it was stopped while that file was still there
// beside the other names of `folder` (`names` in all); false when it got past the file before
// it stopped, after letting it finish.
bool stopped_while_writing(pid_t& pid, const std::vector<std::string>& args,
                           const std::string& folder, const std::string& prefix,
                           std::ptrdiff_t names, const std::string& err_file) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return false;
    pid = start_program(args, err_file);
    alignas(inotify_event) char events[4096];
    for (bool created = pid <= 0; !created;) {
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            created = created || (event->len > 0 && std::string(event->name).starts_with(prefix));
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    if (pid <= 0) return false;
    ::kill(pid, SIGSTOP);
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
    if (varnel_testing::entry_count(folder) == names) {
        return true;
    }
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
    return false;
}

// Ctrl-C, a kill, a closed terminal and Ctrl-\ in the middle of writing the results: the run
// is frozen the moment its new file appears, then sent the signal. The new file is removed,
// the earlier results stay, and the program ends by that very signal, which a shell shows as
// 130, 143, 129 and 131.
TEST_F(VarnelTest, ASignalMidWriteRemovesTheNewFileAndEndsTheRunByIt) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200'000));
    const std::string err_file = dir_.file("err.txt");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        ::alarm(300);
        // A machine busy elsewhere may let a run finish its file before it is stopped; it is
        // then started again.
        pid_t pid = -1;
        bool stopped = false;
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            dir_.write("ring_output/ring.results", "earlier results\n");
            stopped = stopped_while_writing(pid, {"-f", "ring.dat", "--save-results"},
                                            "ring_output", ".ring.results.", 2, err_file);
        }
        ASSERT_TRUE(stopped);
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::alarm(0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(read_file(err_file), "");
        EXPECT_EQ(read_file("ring_output/ring.results"), "earlier results\n");
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
    }
}

// The built program with its standard output on `stdout_fd`, its standard error captured
// in a file; SIGPIPE is ignored by the caller, as some shells and services do.
struct ProgramEnd {
    int code = -1;
    int signal = 0;
    std::string err;
};

ProgramEnd run_program_with_stdout(int stdout_fd, const std::vector<std::string>& args,
                                   const std::string& err_file) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = spawn_program(args, stdout_fd, err_file, nullptr);
    std::signal(SIGPIPE, previous);
    ProgramEnd end;
    if (pid < 0) return end;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) end.code = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
    end.err = read_file(err_file);
    return end;
}

TEST_F(VarnelTest, StandardOutputThatCannotBeWritten) {
    dir_.write("tiny.dat", kTiny);
    const std::string err_file = dir_.file("err.txt");

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const ProgramEnd on_full_disk = run_program_with_stdout(full, {"-f", "tiny.dat"}, err_file);
    ::close(full);
    EXPECT_EQ(on_full_disk.code, 1);
    EXPECT_EQ(on_full_disk.err,
              "Error: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n");

    // A reader that went away, as `varnel ... | head` leaves it: the program ends quietly by
    // SIGPIPE, as cat and seq do.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const ProgramEnd on_closed_pipe =
        run_program_with_stdout(ends[1], {"-f", "tiny.dat", "--flow-analysis"}, err_file);
    ::close(ends[1]);
    EXPECT_EQ(on_closed_pipe.signal, SIGPIPE);
    EXPECT_EQ(on_closed_pipe.err, "");
}

// A file-size limit (`ulimit -f 1`: 1024 bytes) that the results or the graph data outgrow:
// the program lives on to say which file failed, with status 1, after the same reports, and
// the earlier file stays whole.
TEST_F(VarnelTest, AFileSizeLimitFailsTheWriteWithItsMessageAndKeepsTheEarlierFile) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200));
    const std::vector<std::string> cases[] = {{"--save-results", "ring_output/ring.results"},
                                              {"--draw-graph", "ring_output/ring.graph_data.txt"}};
    // The program, not whoever started it, must keep the signal from ending it.
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const std::vector<std::string> args = {"-f", "ring.dat", c[0]};
        const auto unlimited = my::run_captured(VARNEL_PROGRAM, args);
        ASSERT_TRUE(unlimited.has_value());
        ASSERT_EQ(unlimited->status.code, 0) << unlimited->err;
        ASSERT_GT(fs::file_size(c[1]), 1024u);
        const std::string earlier = "an earlier run's file, complete\n";
        dir_.write(c[1], earlier);

        std::vector<std::string> limited = {"--fsize=1024", VARNEL_PROGRAM};
        limited.insert(limited.end(), args.begin(), args.end());
        const auto run = my::run_captured("/usr/bin/prlimit", limited);
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value()) << "signal " << *run->status.signal;
        EXPECT_EQ(run->status.code, 1);
        // The reports before the failure, without the summary.
        EXPECT_EQ(run->out, unlimited->out.substr(0, unlimited->out.find("\n base: ")));
        EXPECT_EQ(
            run->err,
            "Error: Os { code: 27, kind: FileTooLarge, message: \"File too large\", path: \"" +
                c[1] + "\" }\n");
        EXPECT_EQ(read_file(c[1]), earlier);
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
        fs::remove_all("ring_output");
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(VarnelTest, OutOfMemoryEndsWithItsMessageAndStatusOneNeverAnAbort) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200'000));
    set_path(dir_.file("bin") + ":" + old_path_);
    const std::string reading = "Error: not enough memory for reading the flow file \"ring.dat\"\n";
    const std::string solving =
        "Error: not enough memory for the flow graph: 200000 nodes, 400000 arcs\n";
    // From a limit the file cannot be read under to one the whole run fits in: every step of
    // the run meets the end of its memory at one of them.
    bool read_failed = false, solve_failed = false, succeeded = false;
    for (const int mebibytes : {48, 96, 160, 192, 1024}) {
        const auto run = my::run_captured("prlimit", {"--as=" + std::to_string(mebibytes << 20),
                                                      VARNEL_PROGRAM, "-f", "ring.dat"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << mebibytes << " MiB: signal " << *run->status.signal;
        if (run->status.code == 0) {
            succeeded = true;
            EXPECT_EQ(run->err, "") << mebibytes << " MiB";
            continue;
        }
        EXPECT_EQ(run->status.code, 1) << mebibytes << " MiB";
        EXPECT_TRUE(run->err == reading || run->err == solving)
            << mebibytes << " MiB: " << run->err;
        read_failed = read_failed || run->err == reading;
        solve_failed = solve_failed || run->err == solving;
    }
    EXPECT_TRUE(read_failed);
    EXPECT_TRUE(solve_failed);
    EXPECT_TRUE(succeeded);
}

// Under address-space limits from below what the program's libraries need up to what the
// tiny run needs, stepped by a quarter of the standard output's 1 MiB buffer: the runs the
// loader starts either succeed or end with a message and status 1, never an abort, and the
// memory of the program's own start-up (the buffer, the arguments) runs out at some of them.
TEST_F(VarnelTest, MemoryRunningOutAtStartUpEndsWithItsMessageAndStatusOne) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("tiny.dat", kTiny);
    set_path(old_path_);
    const std::string startup = "Error: not enough memory for starting varnel\n";
    const std::string reading = "Error: not enough memory for reading the flow file \"tiny.dat\"\n";
    bool startup_failed = false, succeeded = false;
    for (long kibibytes = 32 << 10; kibibytes <= 64 << 10; kibibytes += 256) {
        const auto run = my::run_captured("prlimit", {"--as=" + std::to_string(kibibytes << 10),
                                                      VARNEL_PROGRAM, "-f", "tiny.dat"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << kibibytes << " KiB: signal " << *run->status.signal << "\n"
            << run->err;
        // The program's own code never ran.
        if (varnel_testing::refused_start(run->status, run->err)) continue;
        if (run->status.code == 0) {
            succeeded = true;
            EXPECT_EQ(run->out, kTinyReport + summary("tiny.dat")) << kibibytes << " KiB";
            continue;
        }
        EXPECT_EQ(run->status.code, 1) << kibibytes << " KiB";
        EXPECT_TRUE(run->err == startup || run->err == reading)
            << kibibytes << " KiB: " << run->err;
        startup_failed = startup_failed || run->err == startup;
    }
    EXPECT_TRUE(startup_failed);
    EXPECT_TRUE(succeeded);
}

// Under address-space limits from where the program's libraries load up to the first under
// which the whole run fits, a quarter MiB apart: every run that fails names the step that
// ran out, the inconsistency report at some of them, long after the graph was solved.
TEST_F(VarnelTest, MemoryRunningOutNamesTheStepThatRanOut) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("ring.dat", varnel_testing::ring_flow_file(300));
    set_path(old_path_);
    const std::string shape = ": 300 nodes, 600 arcs\n";
    const std::string startup = "Error: not enough memory for starting varnel\n";
    const std::string reading = "Error: not enough memory for reading the flow file \"ring.dat\"\n";
    const std::string solving = "Error: not enough memory for the flow graph" + shape;
    const std::string ranking = "Error: not enough memory for the ranking report" + shape;
    const std::string analysis = "Error: not enough memory for the inconsistency report" + shape;
    bool analysis_failed = false;
    for (long kibibytes = 32 << 10; kibibytes <= 128 << 10; kibibytes += 256) {
        const auto run =
            my::run_captured("prlimit", {"--as=" + std::to_string(kibibytes << 10), VARNEL_PROGRAM,
                                         "-f", "ring.dat", "--flow-analysis"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << kibibytes << " KiB: signal " << *run->status.signal << "\n"
            << run->err;
        // The program's own code never ran.
        if (varnel_testing::refused_start(run->status, run->err)) continue;
        if (run->status.code == 0) break;
        EXPECT_EQ(run->status.code, 1) << kibibytes << " KiB";
        EXPECT_TRUE(run->err == startup || run->err == reading || run->err == solving ||
                    run->err == ranking || run->err == analysis)
            << kibibytes << " KiB: " << run->err;
        analysis_failed = analysis_failed || run->err == analysis;
    }
    EXPECT_TRUE(analysis_failed);
}

}  // namespace
