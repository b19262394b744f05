// The program's start-up failure, seen from outside: message and status.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
