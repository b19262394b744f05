/*
 * Tests run_captured, which starts a program with an argument list and returns both output streams
 * and the exit status. When the program cannot start, it returns an error text instead.
 */
#include "pellora/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

TEST(RunCaptured, CapturesBothStreamsAndTheExitStatus) {
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int exit_status;
    };
    const Case cases[] = {
        {"sh", {"-c", "printf out; printf err >&2; exit 3"}, "out", "err", 3},
        {"printf", {"%s|", "a b", "$HOME", "*", ""}, "a b|$HOME|*||", "", 0},
        {"cat", {}, "", "", 0},
        {"sh", {"-c", "kill -9 $$"}, "", "", 137},
    };
    for (const auto& c : cases) {
        const auto captured = run_captured(c.program, c.arguments);
        ASSERT_TRUE(captured) << c.program << ": " << captured.error();
        EXPECT_EQ(captured->out, c.out) << c.program;
        EXPECT_EQ(captured->err, c.err) << c.program;
        EXPECT_EQ(captured->exit_status, c.exit_status) << c.program;
    }
}

TEST(RunCaptured, LargeOutputOnBothStreamsIsReadInFull) {
    // Far more than a pipe holds on either stream, the error stream written first.
    const auto captured = run_captured(
        "sh", {"-c", "head -c 3000000 /dev/zero >&2; head -c 2000000 /dev/zero; echo end >&2"});
    ASSERT_TRUE(captured) << captured.error();
    EXPECT_EQ(captured->out.size(), 2000000u);
    // The error stream holds 3000000 zero bytes plus "end\n", which is 3000004 bytes.
    EXPECT_EQ(captured->err.size(), 3000004u);
}

TEST(RunCaptured, ProgramsThatCannotStart) {
    struct Case {
        std::string program;
        std::string error;
    };
    const Case cases[] = {
        {"/nonexistent/folder/rovude", "No such file or directory"},
        {"pellora-no-such-program-on-the-path", "No such file or directory"},
        {std::string(TEST_DATA_DIR) + "/names_two.txt", "Permission denied"},
    };
    for (const auto& c : cases) {
        const auto captured = run_captured(c.program, {"-f", "x"});
        ASSERT_FALSE(captured) << c.program;
        EXPECT_EQ(captured.error(), c.error);
    }
}

}  // namespace
}  // namespace pellora
