// The program as a user starts it: its start-up failures seen from outside (message, status,
// no window).
#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "my/process.hpp"
#include "varnel_testing/limited_start.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/started_program.hpp"
#include "varnel_testing/temp_dir.hpp"
#include "varnel_testing/without_display.hpp"

namespace {

using varnel_testing::TempDir;
using varnel_testing::WorkingDirectory;

// No "rovude.config" beside the program: the one in the working directory, if any, is read.
TEST(Program, StartUpFailuresEndWithTheirMessageAndStatusOne) {
    struct Case {
        const char* names;  // the names file's text; none when null
        bool config;
        std::string err;
    };
    const Case cases[] = {
        {nullptr, false,
         "Cannot build config 'rovude.config': No such file or directory (os error 2)\n"},
        {nullptr, true,
         "Cannot read names file 'data/zuzezo_devu/gui_names.txt': No such file or directory "
         "(os error 2)\n"},
        {"Anna, Bob\n", true, "Need at least 3 names in 'data/zuzezo_devu/gui_names.txt'.\n"},
    };
    for (const Case& c : cases) {
        const TempDir dir("pellora_program_");
        const WorkingDirectory cwd(dir.path());
        if (c.config) dir.write("rovude.config", "[paths]\n");
        if (c.names) dir.write("data/zuzezo_devu/gui_names.txt", c.names);
        const auto run = my::run_captured(PELLORA_PROGRAM, {});
        ASSERT_TRUE(run) << run.error().message();
        EXPECT_EQ(run->status.code, 1);
        EXPECT_EQ(run->err, c.err);
        EXPECT_EQ(run->out, "");
    }
}

// The toolkit's own description, not led by anything, like every other start-up failure.
TEST(Program, AWindowShellThatCannotStartIsReportedWithStatusOne) {
    const TempDir dir("pellora_program_");
    const WorkingDirectory cwd(dir.path());
    dir.write("rovude.config", "");
    dir.write("data/zuzezo_devu/gui_names.txt", "Anna\nBob\nCara\n");
    const auto run = varnel_testing::run_without_display(PELLORA_PROGRAM);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->status.code, 1);
    // Qt's description goes on with the platform plugins it has; its first line is fixed.
    std::vector<std::string> lines;
    std::istringstream err(run->err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    const std::string description =
        "This application failed to start because no Qt platform plugin could be initialized. "
        "Reinstalling the application may fix this problem.";
    EXPECT_NE(std::find(lines.begin(), lines.end(), description), lines.end()) << run->err;
}

// A write past the file-size limit (`ulimit -f`) fails with its error, shown in the status
// line, instead of ending the program.
TEST(Program, AWriteBeyondTheFileSizeLimitLeavesTheWindowAlive) {
    const TempDir dir("pellora_program_");
    const WorkingDirectory cwd(dir.path());
    dir.write("rovude.config", "[paths]\nnames_file = names.txt\n");
    dir.write("names.txt", "Anna, Bob, Cara\n");
    varnel_testing::StartedProgram window(PELLORA_PROGRAM);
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
    const varnel_testing::TempDir dir("pellora_program_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    dir.write("rovude.config", "");
    dir.write("data/zuzezo_devu/gui_names.txt", "Anna\nBob\nCara\n");
    const std::vector<std::string> lines = {
        "not enough memory for running pellora",
        "This application failed to start because no Qt platform plugin could be "
        "initialized. Reinstalling the application may fix this problem."};
    const auto sweep = varnel_testing::sweep_start_up(PELLORA_PROGRAM, dir.path(), lines);
    EXPECT_EQ(sweep.other, std::vector<std::string>{});
    EXPECT_GT(sweep.reported[0], 0);
    EXPECT_GT(sweep.opened, 0);
}

}  // namespace
