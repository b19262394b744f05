// The files a run writes: the results file and the graph data, followed through links,
// keeping their other names, owner, mode, ACL and attributes, drawn by R with the shipped
// plot script, and whole when two runs write them at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "my/process.hpp"
#include "varnel_fixture.hpp"
#include "varnel_testing/attributes.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace varnel_run_testing;
using varnel_testing::read_file;

constexpr const char* kRWarning =
    "[Warning] R is not installed or not found on PATH.\n"
    "  Graph visualization requires R: https://www.r-project.org/\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";

TEST_F(VarnelTest, WithoutRWritesTheGraphDataAndStillTriesTheViewer) {
    dir_.write("data/tiny.dat", kTiny);
    const Result drawn = varnel({"-f", "data/tiny.dat", "--draw-graph"});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.out, kTinyReport + summary("data/tiny.dat"));
    EXPECT_EQ(drawn.err, kRWarning);
    EXPECT_EQ(read_file("data/tiny_output/tiny.graph_data.txt"),
              "project_name = Tiny\nnodes = A,B\ncomponent = [0, 0]\npotential = [-0.5, 0.5]\n"
              "weights = [0.4, 0.6]\nidxin = [2]\nidxout = [1]\nflowvalues = [1.0]\n"
              "tree_idxs = [1]\nchords_idxs = []\ncycle_inconsistency = []\n");

    const Result shown = varnel({"-f", "data/tiny.dat", "--show-graph"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, kTinyReport + summary("data/tiny.dat"));
    EXPECT_EQ(shown.err, kRWarning + std::string("Error: File not found: ") +
                             dir_.file("plot_output/tiny_output/tiny.svg") + "\n");
}

// Links to files not written yet, as a user sets them up to keep the outputs elsewhere: the
// files they name are written, and the links stay.
TEST_F(VarnelTest, DanglingLinksAtTheOutputPathsAreFollowed) {
    dir_.write("data/tiny.dat", kTiny);
    fs::create_directories("data/tiny_output");
    fs::create_directories("kept");
    fs::create_symlink("../../kept/tiny.results", "data/tiny_output/tiny.results");
    fs::create_symlink("second", "data/tiny_output/tiny.graph_data.txt");
    fs::create_symlink(dir_.file("kept/graph.txt"), "data/tiny_output/second");
    const Result result = varnel({"-f", "data/tiny.dat", "--save-results", "--draw-graph"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file("kept/tiny.results"), kTinyReport + summary("data/tiny.dat"));
    EXPECT_TRUE(read_file("kept/graph.txt").starts_with("project_name = Tiny\nnodes = A,B\n"));
    for (const char* link : {"tiny.results", "tiny.graph_data.txt", "second"}) {
        EXPECT_TRUE(fs::is_symlink(fs::path("data/tiny_output") / link)) << link;
    }
    EXPECT_EQ(varnel_testing::entry_count("kept"), 2);
}

// A results file with a second name, owned by someone else (when the tests run as root): both
// names show the new results, and the owner stays.
TEST_F(VarnelTest, AResultsFileKeepsItsOtherNameAndItsOwner) {
    dir_.write("tiny.dat", kTiny);
    const std::string results = dir_.write("tiny_output/tiny.results", "earlier\n");
    const std::string other = dir_.file("other_name.results");
    fs::create_hard_link(results, other);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(results.c_str(), 4321, 4322), 0);
    }
    const Result result = varnel({"-f", "tiny.dat", "--save-results"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(results), kTinyReport + summary("tiny.dat"));
    EXPECT_EQ(read_file(other), kTinyReport + summary("tiny.dat"));
    EXPECT_TRUE(fs::equivalent(results, other));
    struct stat info {};
    ASSERT_EQ(::stat(results.c_str(), &info), 0);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
}

// A results file shared through an access ACL (user 4321 may write it, the file's group only
// read it, though the group bits of its mode say rw-) and marked with a user attribute keeps
// both, and its mode, when a run replaces it.
TEST_F(VarnelTest, AResultsFileKeepsItsAclAndExtendedAttributes) {
    if (const std::string why = varnel_testing::attributes_unsupported(dir_.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    dir_.write("tiny.dat", kTiny);
    const std::string results = dir_.write("tiny_output/tiny.results", "earlier\n");
    ASSERT_EQ(::chmod(results.c_str(), 0664), 0);
    const std::map<std::string, std::string> attributes = {
        {"system.posix_acl_access", varnel_testing::shared_acl()},
        {"user.note", "weekly figures"},
    };
    for (const auto& [name, value] : attributes) {
        ASSERT_EQ(varnel_testing::set_attribute(results, name, value), 0) << name;
    }
    const Result result = varnel({"-f", "tiny.dat", "--save-results"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(results), kTinyReport + summary("tiny.dat"));
    EXPECT_EQ(varnel_testing::attributes_of(results), attributes);
    struct stat info {};
    ASSERT_EQ(::stat(results.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(varnel_testing::entry_count("tiny_output"), 1);
}

// The real R and the shipped plot script, run by the built program as a user would.
class DrawingTest : public VarnelTest {
  protected:
    void SetUp() override {
        VarnelTest::SetUp();
        set_path(old_path_);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "flow.config", "flow.config",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "plot.R", "plot.R");
        dir_.write("data/tiny.dat", kTiny);
    }
    std::string svg() const { return dir_.file("plot_output/tiny_output/tiny.svg"); }
};

TEST_F(DrawingTest, DrawsAValidSvgWhereTheViewerLooks) {
    const auto run = my::run_captured(VARNEL_PROGRAM, {"-f", "data/tiny.dat", "--draw-graph"});
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->out, kTinyReport + std::string(" stdout:\n\n") + summary("data/tiny.dat"));
    EXPECT_EQ(run->err, "");
    const std::string picture = read_file(svg());
    EXPECT_TRUE(picture.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "))
        << picture.substr(0, 200);
    EXPECT_TRUE(picture.ends_with("</svg>\n"));
}

TEST_F(DrawingTest, AFlowFileWhoseNameHoldsALineFeedIsDrawn) {
    const std::string name = "line\nfeed";
    dir_.write("data/" + name + ".dat", kTiny);
    const auto run =
        my::run_captured(VARNEL_PROGRAM, {"-f", "data/" + name + ".dat", "--draw-graph"});
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->out,
              kTinyReport + std::string(" stdout:\n\n") + summary("data/" + name + ".dat"));
    EXPECT_EQ(run->err, "");
    const std::string picture =
        read_file(dir_.file("plot_output/" + name + "_output/" + name + ".svg"));
    EXPECT_TRUE(picture.ends_with("</svg>\n"));
}

// Two projects, each with its own small.dat: the plot script reads data/small_output/, so
// the second project's graph data, beside sub/small.dat, cannot be drawn.
TEST_F(DrawingTest, AFlowFileOutsideTheDataInputFolderIsNeitherDrawnNorShown) {
    dir_.write("data/small.dat", kTiny);
    dir_.write("sub/small.dat",
               "[project]\nproject_name = Other;\n[nodes]\nnodes_names = P, Q;\n"
               "[arcs]\nheads = Q;\ntails = P;\nfvalues = 3;\n");
    // Potentials -1.5 and 1.5; weights 1 / (1 + 1.5^3) and 1.5^3 / (1 + 1.5^3).
    const std::string other_report =
        "\n"
        "  -----------------------------------\n"
        "  Project: Other\n"
        "  -----------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n"
        "      1        P    -1.5000    0.2286\n"
        "      2        Q     1.5000    0.7714\n"
        "    inc. 0 (deg)\n" +
        summary("sub/small.dat");
    const std::string warning =
        "[Warning] Graph not drawn: its data were written to \"sub/small_output\" but the plot "
        "script reads \"" +
        dir_.file("data/small_output") +
        "\". The flow file must lie directly in data_input_dir to be drawn.\n";
    const std::string picture = dir_.file("plot_output/small_output/small.svg");
    const auto first = my::run_captured(VARNEL_PROGRAM, {"-f", "data/small.dat", "--draw-graph"});
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->status.success());
    ASSERT_TRUE(read_file(picture).ends_with("</svg>\n"));
    const auto first_drawn = fs::last_write_time(picture);

    // The first project's picture is neither redrawn nor shown; a viewer would leave a mark.
    const std::string viewer_mark = dir_.file("viewer_started");
    program("xdg-open", "echo \"$1\" > " + viewer_mark + "\n");
    set_path(dir_.file("bin") + ":" + old_path_);
    const auto shown = my::run_captured(VARNEL_PROGRAM, {"-f", "sub/small.dat", "--show-graph"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->status.success());
    EXPECT_EQ(shown->out, other_report);
    EXPECT_EQ(shown->err, warning);
    EXPECT_EQ(fs::last_write_time(picture), first_drawn);
    EXPECT_FALSE(fs::exists(viewer_mark));

    fs::remove(picture);
    const auto drawn = my::run_captured(VARNEL_PROGRAM, {"-f", "sub/small.dat", "--draw-graph"});
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->status.success());
    EXPECT_EQ(drawn->out, other_report);
    EXPECT_EQ(drawn->err, warning);
    EXPECT_TRUE(
        read_file("sub/small_output/small.graph_data.txt").starts_with("project_name = Other\n"));
    EXPECT_FALSE(fs::exists(picture));
}

TEST_F(DrawingTest, AFailingViewerIsOnlyReported) {
    program("xdg-open", "exit 4\n");
    set_path(dir_.file("bin") + ":" + old_path_);
    const Result result = varnel({"-f", "data/tiny.dat", "--show-graph"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kTinyReport + std::string(" stdout:\n\n") + summary("data/tiny.dat"));
    EXPECT_EQ(result.err,
              "Error: Failed to open file: " + svg() + ". Make sure xdg-open is installed.\n");
    EXPECT_TRUE(fs::exists(svg()));
}

// Two runs on one flow file with different options, at the same time: the results file is
// always the whole of one run's results, never a mix of the two.
TEST_F(VarnelTest, TwoRunsAtOnceLeaveTheWholeResultsOfOne) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(20'000));
    const std::vector<std::vector<std::string>> options = {
        {"-f", "ring.dat", "--save-results"},
        {"-f", "ring.dat", "--save-results", "-s", "-b", "2"},
    };
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<tl::expected<my::CapturedRun, std::error_code>> runs(options.size());
        {
            std::vector<std::jthread> started;
            for (std::size_t i = 0; i < options.size(); ++i) {
                started.emplace_back(
                    [&, i] { runs[i] = my::run_captured(VARNEL_PROGRAM, options[i]); });
            }
        }
        for (const auto& run : runs) {
            ASSERT_TRUE(run.has_value());
            ASSERT_EQ(run->status.code, 0) << run->err;
        }
        ASSERT_NE(runs[0]->out, runs[1]->out);
        // What a run saves is what it printed.
        const std::string saved = read_file("ring_output/ring.results");
        EXPECT_TRUE(saved == runs[0]->out || saved == runs[1]->out)
            << saved.size() << " bytes, runs printed " << runs[0]->out.size() << " and "
            << runs[1]->out.size();
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
    }
}

}  // namespace
