/*
 * Runs real programs through run_captured and run_silent and checks what comes back: the captured
 * output and error text, the exit code or ending signal, and the error for a program that cannot
 * start. Arguments reach the program as given, with no shell between. Both pipes are read at once,
 * the child gets an empty standard input, and a silent run prints nothing on this process's
 * streams.
 */
#include "my/process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using my::run_captured;
using my::run_silent;

TEST(ProcessTest, CapturesBothStreamsAndTheExitCode) {
    // An exit by code sets code to 3 and leaves signal empty; any nonzero code is no success.
    const auto run = run_captured("sh", {"-c", "printf out; printf err >&2; exit 3"});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out, "out");
    EXPECT_EQ(run->err, "err");
    EXPECT_EQ(run->status.code, 3);
    EXPECT_EQ(run->status.signal, std::nullopt);
    EXPECT_FALSE(run->status.success());
}

TEST(ProcessTest, PassesArgumentsUnchangedWithoutAShell) {
    // printf reuses "%s|" for each argument in turn. "$HOME", "; echo x" and "'" therefore come
    // out literally, and the empty last argument adds the final "|".
    const auto run = run_captured("printf", {"%s|", "a b", "$HOME", "; echo x", "'", ""});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out, "a b|$HOME|; echo x|'||");
    EXPECT_EQ(run->err, "");
    EXPECT_TRUE(run->status.success());
}

// Each stream alone is far larger than a pipe's buffer, and the program writes the second
// only after the first: reading one pipe to its end before the other would hang.
TEST(ProcessTest, DrainsLargeOutputOnBothStreams) {
    const auto run =
        run_captured("sh", {"-c",
                            "head -c 3000000 /dev/zero >&2; head -c 2000000 /dev/zero; "
                            "head -c 1000000 /dev/zero >&2"});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out.size(), 2000000u);
    // Standard error gets 3000000 and then 1000000 bytes, 4000000 in all.
    EXPECT_EQ(run->err.size(), 4000000u);
    EXPECT_TRUE(run->status.success());
}

TEST(ProcessTest, GivesTheChildAnEmptyStandardInput) {
    // cat with no arguments copies standard input to its end; an empty input lets it end at once
    // with no output.
    const auto run = run_captured("cat", {});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->out, "");
    EXPECT_TRUE(run->status.success());
}

TEST(ProcessTest, ReportsAnEndBySignal) {
    // $$ is the shell's own process, so the shell sends itself SIGTERM (15). The code is then
    // empty, because an end by signal has no exit code.
    const auto run = run_captured("sh", {"-c", "kill -TERM $$"});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->status.code, std::nullopt);
    EXPECT_EQ(run->status.signal, 15);
    EXPECT_FALSE(run->status.success());
}

// This process ignores SIGXFSZ, as the programs of the system do; a program it starts still
// meets its file-size limit as it would from a shell: killed by the signal.
TEST(ProcessTest, AStartedProgramIsKilledByItsFileSizeLimit) {
    // prlimit gives dd a 10-byte file-size limit, and dd then writes one 100-byte block past it.
    // The earlier action is restored before the assertions, so a failure never leaves SIGXFSZ
    // ignored.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const std::string file =
        (std::filesystem::temp_directory_path() / "process_test_file_size_limit").string();
    const std::vector<std::string> args = {"--fsize=10", "dd",     "if=/dev/zero",
                                           "of=" + file, "bs=100", "count=1"};
    const auto captured = run_captured("prlimit", args);
    const auto silent = run_silent("prlimit", args);
    std::signal(SIGXFSZ, previous);
    std::filesystem::remove(file);
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(captured->status.signal, SIGXFSZ);
    ASSERT_TRUE(silent.has_value());
    EXPECT_EQ(silent->signal, SIGXFSZ);
}

TEST(ProcessTest, AProgramThatCannotBeStartedIsAnError) {
    struct Case {
        const char* program;
        int error;
    };
    // A name missing from the search path and a path in a missing folder both give ENOENT;
    // /dev/null exists but cannot be executed, so it gives EACCES.
    const std::vector<Case> cases = {
        {"varnel-no-such-program", ENOENT},
        {"/nonexistent/folder/program", ENOENT},
        {"/dev/null", EACCES},
    };
    for (const Case& c : cases) {
        const auto captured = run_captured(c.program, {});
        ASSERT_FALSE(captured.has_value()) << c.program;
        EXPECT_EQ(captured.error().value(), c.error) << c.program;
        const auto silent = run_silent(c.program, {});
        ASSERT_FALSE(silent.has_value()) << c.program;
        EXPECT_EQ(silent.error().value(), c.error) << c.program;
    }
}

TEST(ProcessTest, SilentRunKeepsTheStreamsAwayAndReturnsTheStatus) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The script reads a line first, so it reaches exit 4 only if its standard input ends instead
    // of waiting. Whatever it prints on either stream must stay out of the captured output.
    const auto status = run_silent("sh", {"-c", "read line; echo out; echo err >&2; exit 4"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 4);
}

}  // namespace
