// The program's start-up failure, seen from outside: message and status.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "varnel_testing/limited_start.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/started_program.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/without_display.hpp"

namespace {

TEST(Program, AWindowShellThatCannotStartIsReportedWithStatusOne) {
    const varnel_testing::TempDir dir("morvane_program_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    const auto run = varnel_testing::run_without_display(MORVANE_PROGRAM);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->status.code, 1);
    const auto start = run->err.find("Error: ");
    ASSERT_NE(start, std::string::npos) << run->err;
    const std::string error_line = run->err.substr(start);
    EXPECT_EQ(error_line.substr(0, error_line.find('\n')),
              "Error: This application failed to start because no Qt platform plugin could be "
              "initialized. Reinstalling the application may fix this problem.");
}

// A write past the file-size limit (`ulimit -f`) fails with its error, shown in the window,
// instead of ending the program.
TEST(Program, AWriteBeyondTheFileSizeLimitLeavesTheWindowAlive) {
    const varnel_testing::TempDir dir("morvane_program_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    varnel_testing::StartedProgram window(MORVANE_PROGRAM);
    EXPECT_TRUE(window.ignores(SIGXFSZ));
}

// Under address-space limits from what the loader needs up to above what the window needs:
// where memory runs out, in the program's code or in Qt's under it, the program ends with
// its message and status 1. The other ends are Qt's and fontconfig's own, which no handler
// of the program reaches: a platform plugin that cannot be loaded (Qt's message, status 1),
// an abort in Qt's static initialisers before main, a segfault in fontconfig, painting that
// waits for threads that could not be started. So a signal or a hang is tolerated here; the
// message must appear, and every status 1 must carry one of the two texts whole.
TEST(Program, MemoryRunningOutEndsWithItsMessageAndStatusOne) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    const varnel_testing::TempDir dir("morvane_program_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    const std::vector<std::string> lines = {
        "Error: not enough memory for running morvane",
        "Error: This application failed to start because no Qt platform plugin could be "
        "initialized. Reinstalling the application may fix this problem."};
    const auto sweep = varnel_testing::sweep_start_up(MORVANE_PROGRAM, dir.path(), lines);
    EXPECT_EQ(sweep.other, std::vector<std::string>{});
    EXPECT_GT(sweep.reported[0], 0);
    EXPECT_GT(sweep.opened, 0);
}

}  // namespace
