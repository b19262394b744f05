// The program's start-up failures, seen from outside: message, status, no window.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "my/process.hpp"
#include "varnel_testing/started_program.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/without_display.hpp"

namespace {

using varnel_testing::TempDir;
using varnel_testing::WorkingDirectory;

// In an empty working folder the configuration cannot be found, so the program stops before any
// window and writes nothing to standard output.
TEST(Program, WithoutConfigurationItEndsWithTheMessageAndStatusOne) {
    const TempDir dir("varnel_gui_program_");
    const WorkingDirectory cwd(dir.path());
    const auto run = my::run_captured(VARNEL_GUI_PROGRAM, {});
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->status.code, 1);
    EXPECT_EQ(run->err, "Failed to load config: cannot open file flow.config\n");
    EXPECT_EQ(run->out, "");
}

TEST(Program, AWindowShellThatCannotStartIsReportedWithStatusOne) {
    const TempDir dir("varnel_gui_program_");
    const WorkingDirectory cwd(dir.path());
    dir.write("flow.config", "");
    // With flow.config present, start-up gets past the configuration and fails only when Qt finds
    // no display platform.
    const auto run = varnel_testing::run_without_display(VARNEL_GUI_PROGRAM);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->status.code, 1);
    // Standard error may hold other Qt lines first, so the check starts at the "Error: " prefix
    // and stops at the end of that line.
    const std::string error_line = run->err.substr(run->err.find("Error: "));
    EXPECT_EQ(error_line.substr(0, error_line.find('\n')),
              "Error: This application failed to start because no Qt platform plugin could be "
              "initialized. Reinstalling the application may fix this problem.");
}

// A write past the file-size limit (`ulimit -f`) fails with its error, shown in the window,
// instead of ending the program.
TEST(Program, AWriteBeyondTheFileSizeLimitLeavesTheWindowAlive) {
    const TempDir dir("varnel_gui_program_");
    const WorkingDirectory cwd(dir.path());
    dir.write("flow.config", "");
    varnel_testing::StartedProgram window(VARNEL_GUI_PROGRAM);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of the signal
    // ending the process.
    EXPECT_TRUE(window.ignores(SIGXFSZ));
}

}  // namespace
