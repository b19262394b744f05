/*
 * Tests runner::run_with_args in a temporary working folder that holds an empty flow.config and
 * cycle.dat. A successful run returns the report lines, then one line per option, then the
 * summary; the tests check these and the files written for saving and drawing. Failures come back
 * as text, whether from a missing or bad flow file, a solve or report, the configuration, which is
 * read on every run, or file system refusals and file-size or memory limits.
 */
#include "varnel_gui/runner.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stdlib.h>

#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using varnel_gui::runner::run_with_args;
using varnel_testing::copy_into;
using varnel_testing::read_file;
using Lines = std::vector<std::string>;

// The ranking report of cycle.dat solved with base 1.5: the file's own base of 3 is unused.
const Lines kCycleRanking = {
    "\n  -----------------------------------\n  Project: Cycle\n"
    "  -----------------------------------",
    "\n    List of izolated nodes:\n    ----------------------------",
    "     idx       node       status",
    "    ---- ---------- ------------",
    "       5          E     izolated",
    "\n    Component 1 (ranking)\n    ---------------------------------",
    "    idx     node  potential   weights",
    "    ---   ------  ---------   -------",
    "      1        A    -2.1667    0.0813",
    "      2        B    -0.8333    0.1396",
    "      3        C     0.5000    0.2397",
    "      4        D     2.5000    0.5394",
    "    inc. 8.57 (deg)",
};

// The summary for a run where only the file is set; it begins with a newline, and the results file
// adds one more after it.
const std::string kDefaultSummary =
    "\n base: 1.5\n arcs_norm: none\n aggregation: none\n   --file: cycle.dat\n";

// A working folder with an empty "flow.config" and cycle.dat, which the runs name relatively.
class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("flow.config", "");
        copy_into(dir_, TEST_DATA_DIR "/cycle.dat");
        args_.file = "cycle.dat";
    }

    // dir_ is declared before cwd_, so the folder exists when cwd_ enters it, and cwd_ is
    // destroyed first, leaving the folder before it is removed.
    varnel_testing::TempDir dir_{"varnel_gui_runner_"};
    varnel_testing::WorkingDirectory cwd_{dir_.path()};
    // Default arguments, base 1.5 and every flag off, apart from the file set in SetUp.
    engine::FlowArgs args_;
};

// first is taken by value, so the caller's list is left unchanged.
Lines concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// change receives the default options to alter; the auto parameter makes this a template for any
// lambda.
engine::GraphCosmeticsArgs options(auto change) {
    engine::GraphCosmeticsArgs options;
    change(options);
    return options;
}

// The texts from the first option line on.
Lines option_lines_and_summary(const Lines& lines) {
    // If no line starts with "\n base: ", first is end and the result is empty.
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("\n base: ");
    });
    return {first, lines.end()};
}

TEST_F(RunnerTest, OnlyTheFileGivesRankingOptionLinesAndSummary) {
    const auto lines = run_with_args(args_);
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_EQ(*lines,
              concat(kCycleRanking, {"\n base: 1.5", " aggregation: None", kDefaultSummary}));
    // Nothing was saved or drawn, so no output folder is made.
    EXPECT_FALSE(std::filesystem::exists("cycle_output"));
}

TEST_F(RunnerTest, OptionLinesFollowTheFields) {
    struct Case {
        const char* name;
        engine::GraphCosmeticsArgs options;
        Lines expected;
    };
    const Case cases[] = {
        {"whole base",
         options([](auto& o) { o.base = 2.0; }),
         {"\n base: 2", " aggregation: None",
          "\n base: 2\n arcs_norm: none\n aggregation: none\n   --file: cycle.dat\n"}},
        {"norm and x range in debug form",
         options([](auto& o) {
             o.arcs_norm = 4.0;
             o.xrange = engine::Range{2.0, 5.0};
         }),
         {"\n base: 1.5", " arcs_norm: 4.0", " xrange: (2.0, 5.0)", " aggregation: None",
          "\n base: 1.5\n xrange: 2,5\n arcs_norm: 4\n aggregation: none\n   --file: cycle.dat\n"}},
        {"aggregation and log input",
         options([](auto& o) {
             o.aggregation = my::Aggregation::Sum;
             o.log_input = true;
         }),
         {"\n base: 1.5", " aggregation: Sum", " log_input: true",
          "\n base: 1.5\n log_input: true\n arcs_norm: none\n aggregation: Sum\n"
          "   --file: cycle.dat\n"}},
    };
    for (const Case& c : cases) {
        // Each case replaces all the cosmetics, so no case inherits options from the one before.
        args_.cosmetics = c.options;
        const auto lines = run_with_args(args_);
        ASSERT_TRUE(lines) << c.name << ": " << lines.error();
        EXPECT_EQ(option_lines_and_summary(*lines), c.expected) << c.name;
    }
}

TEST_F(RunnerTest, FailuresAreReturnedAsText) {
    struct Case {
        const char* name;
        std::string file;
        std::string error;
    };
    copy_into(dir_, TEST_DATA_DIR "/nan_flow.dat");
    copy_into(dir_, TEST_DATA_DIR "/huge_flows.dat");
    const Case cases[] = {
        {"missing flow file", "cycle.dta",
         "Improper input formatting: \"cycle.dta\"\n  [Caused by] File not found: 'cycle.dta'."},
        {"path quoted in debug form", "a\"b\t.dat",
         "Improper input formatting: \"a\\\"b\\t.dat\"\n"
         "  [Caused by] File not found: 'a\"b\t.dat'."},
        {"report failure", "nan_flow.dat", "Can't operate with NaN values of potential"},
        {"solve failure", "huge_flows.dat",
         "  [Error] Enable to solve by components Comp_1 of 'K': no solve method reached the "
         "precision of the printed potentials"},
    };
    for (const Case& c : cases) {
        args_.file = c.file;
        const auto lines = run_with_args(args_);
        ASSERT_FALSE(lines) << c.name;
        EXPECT_EQ(lines.error(), c.error) << c.name;
    }
}

TEST_F(RunnerTest, EveryRunReadsTheWorkingDirectorysConfiguration) {
    // Removed after SetUp, the configuration is missing for this run, which shows that nothing
    // from an earlier load is reused.
    std::filesystem::remove("flow.config");
    const auto lines = run_with_args(args_);
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error(), "Failed to load config: cannot open file flow.config");
}

TEST_F(RunnerTest, ResultsFileHoldsReportsAndSummaryButNotOptionLines) {
    args_.save_results = true;
    const auto lines = run_with_args(args_);
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_EQ(option_lines_and_summary(*lines),
              (Lines{"\n base: 1.5", " aggregation: None", kDefaultSummary}));

    std::string expected;
    // Each report line and the summary are followed by a newline, and the option lines are left
    // out.
    for (const std::string& line : kCycleRanking) expected += line + "\n";
    expected += kDefaultSummary + "\n";
    EXPECT_EQ(read_file("cycle_output/cycle.results"), expected);
}

TEST_F(RunnerTest, FileFailuresEndTheRunWithTheSystemsDescription) {
    args_.save_results = true;
    std::filesystem::create_directory("cycle_output");
    // The results path points to a device, so it is refused as not a regular file.
    std::filesystem::create_symlink("/dev/full", "cycle_output/cycle.results");
    const auto device = run_with_args(args_);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error(), "Cannot create file: cycle_output/cycle.results: Not a regular file");

    // The results outgrow a file-size limit: the run ends with the error, the window lives on
    // and the earlier results stay whole.
    std::filesystem::remove("cycle_output/cycle.results");
    // write returns the path it wrote, which is used later to reread the earlier content.
    const std::string earlier = dir_.write("cycle_output/cycle.results", "earlier results\n");
    {
        // Only the run inside this block is bound by the limit; the earlier content is checked
        // after the block to show it survived the failed write.
        const varnel_testing::FileSizeLimit limit(64);
        const auto too_large = run_with_args(args_);
        ASSERT_FALSE(too_large);
        EXPECT_EQ(too_large.error(), "cycle_output/cycle.results: File too large (os error 27)");
    }
    EXPECT_EQ(read_file(earlier), "earlier results\n");

    args_.save_results = false;
    args_.draw_graph = true;
    // Opening a FIFO for writing waits until a reader appears, so a run that opened it would
    // block.
    ASSERT_EQ(::mkfifo("cycle_output/cycle.graph_data.txt", 0600), 0);
    // A run stuck on the FIFO ends the test instead of hanging it.
    ::alarm(30);
    const auto fifo = run_with_args(args_);
    ::alarm(0);
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error(),
              "Cannot create file: cycle_output/cycle.graph_data.txt: Not a regular file");
    args_.draw_graph = false;
    args_.save_results = true;

    std::filesystem::remove_all("cycle_output");
    // A plain file stands where the output folder must be created.
    dir_.write("cycle_output", "a file where the folder belongs");
    const auto no_folder = run_with_args(args_);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error(), "cycle_output: Not a directory (os error 20)");
}

TEST_F(RunnerTest, DrawingWritesTheGraphDataFile) {
    args_.draw_graph = true;
    const auto lines = run_with_args(args_);
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_EQ(option_lines_and_summary(*lines),
              (Lines{"\n base: 1.5", " aggregation: None", kDefaultSummary}));
    const std::string data = read_file("cycle_output/cycle.graph_data.txt");
    EXPECT_TRUE(data.starts_with("project_name = Cycle\nnodes = A,B,C,D\n")) << data;
}

// The window's run draws through the same steps: cycle.dat lies outside data_input_dir
// ("data" by default), so the plot script would read other data; neither R nor the viewer
// is started, and the warning goes to standard error.
TEST_F(RunnerTest, AFlowFileOutsideTheDataInputFolderIsNeitherDrawnNorShown) {
    const std::string mark = dir_.file("started");
    for (const char* program : {"Rscript", "xdg-open"}) {
        // Each fake Rscript and xdg-open appends its own name to the mark file, so any start of
        // either leaves that file behind.
        std::filesystem::permissions(
            dir_.write(std::string("bin/") + program, "#!/bin/sh\necho \"$0\" >> " + mark + "\n"),
            std::filesystem::perms::owner_all);
    }
    const std::string old_path = std::getenv("PATH");
    ::setenv("PATH", dir_.file("bin").c_str(), 1);
    std::ostringstream err;
    // Standard error is captured for the warning and restored before any assertion, since a failed
    // ASSERT returns from the test at once.
    std::streambuf* const old_err = std::cerr.rdbuf(err.rdbuf());
    args_.draw_graph = args_.show_graph = true;
    const auto lines = run_with_args(args_);
    std::cerr.rdbuf(old_err);
    ::setenv("PATH", old_path.c_str(), 1);

    ASSERT_TRUE(lines) << lines.error();
    EXPECT_EQ(option_lines_and_summary(*lines),
              (Lines{"\n base: 1.5", " aggregation: None", kDefaultSummary}));
    EXPECT_EQ(err.str(),
              "[Warning] Graph not drawn: its data were written to \"cycle_output\" "
              "but the plot script reads \"" +
                  dir_.file("data/cycle_output") +
                  "\". The flow file must lie directly in data_input_dir to be "
                  "drawn.\n");
    EXPECT_TRUE(std::filesystem::exists("cycle_output/cycle.graph_data.txt"));
    // The graph data are still written, but no mark file exists, so neither program ran.
    EXPECT_FALSE(std::filesystem::exists(mark));
}

TEST_F(RunnerTest, OutOfMemoryFailsTheRunWithItsMessage) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    // A ring of 100,000 nodes, which the solver counts as 200,000 arcs.
    dir_.write("ring.dat", varnel_testing::ring_flow_file(100'000));
    args_.file = "ring.dat";
    const std::string reading = "not enough memory for reading the flow file \"ring.dat\"";
    const std::string solving = "not enough memory for the flow graph: 100000 nodes, 200000 arcs";
    // From a room the file cannot be read in to one the whole run fits in: every step of the
    // run meets the end of its memory in one of them.
    bool read_failed = false, solve_failed = false, succeeded = false;
    // The limits run from 16 MiB to 1024 MiB; shifting by 20 turns mebibytes into bytes, so 16
    // becomes 16,777,216.
    for (const std::uint64_t mebibytes : {16, 32, 48, 1024}) {
        tl::expected<Lines, std::string> run;
        {
            const varnel_testing::AddressSpaceLimit limit(mebibytes << 20);
            run = run_with_args(args_);
        }
        if (run) {
            succeeded = true;
            continue;
        }
        // Any failure must be one of the two out-of-memory messages, not another error.
        EXPECT_TRUE(run.error() == reading || run.error() == solving)
            << mebibytes << " MiB: " << run.error();
        read_failed = read_failed || run.error() == reading;
        solve_failed = solve_failed || run.error() == solving;
    }
    // Across the four limits, a reading failure, a solving failure and a success must each occur
    // at least once.
    EXPECT_TRUE(read_failed);
    EXPECT_TRUE(solve_failed);
    EXPECT_TRUE(succeeded);
}

}  // namespace
