/*
 * Tests the naming and creation of a run's output folder and files, and the writing of the graph
 * data file from a graph and its Solution. The file is written as "key = value" lines, with
 * 1-based arc and tree indices and rounded numbers. Failures come back as an error value instead
 * of being thrown. Each test works in a fresh temporary directory owned by the fixture.
 */
#include "engine/io.hpp"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report_graphs.hpp"
#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using varnel_testing::read_file;

class IoTest : public ::testing::Test {
  protected:
    // Every test gets its own directory, so files written by one test never reach another.
    varnel_testing::TempDir dir_{"io_test_"};
};

// Each output name comes from the input's stem, with only the last extension dropped, as
// archive.old shows, and is placed in a "<stem>_output" folder beside the input.
TEST_F(IoTest, OutputPathsAreNamedAfterTheInputStemBesideIt) {
    struct Case {
        std::string input;
        std::string folder;
        std::string results;
        std::string graph_data;
    };
    const Case cases[] = {
        {"data/run.dat", "data/run_output", "data/run_output/run.results",
         "data/run_output/run.graph_data.txt"},
        {"run.dat", "run_output", "run_output/run.results", "run_output/run.graph_data.txt"},
        {"archive.old.dat", "archive.old_output", "archive.old_output/archive.old.results",
         "archive.old_output/archive.old.graph_data.txt"},
    };
    // The inputs are relative, so the folders must be made inside the temporary directory.
    const varnel_testing::WorkingDirectory cwd(dir_.path());
    for (const Case& c : cases) {
        // The second round reuses the folder made by the first.
        for (int round = 0; round < 2; ++round) {
            const auto folder = engine::create_output_folder(c.input);
            ASSERT_TRUE(folder) << folder.error().message();
            EXPECT_EQ(*folder, c.folder);
            EXPECT_TRUE(fs::is_directory(c.folder));
            EXPECT_EQ(engine::create_output_file(*folder, c.input), c.results);
            EXPECT_EQ(engine::create_graph_input_file(*folder, c.input), c.graph_data);
        }
    }
}

TEST_F(IoTest, OutputFolderFailureIsTheSystemDescription) {
    dir_.write("plain_file", "not a folder");
    // The folder would have to sit under a regular file, which the system refuses.
    const auto folder = engine::create_output_folder(dir_.file("plain_file/run.dat"));
    ASSERT_FALSE(folder);
    // The error carries the folder's path, not the input's.
    EXPECT_EQ(folder.error(), (my::SystemError{ENOTDIR, dir_.file("plain_file/run_output")}));
}

TEST_F(IoTest, GraphDataOfTwoSeparateArcs) {
    engine::Graph graph = engine::testing::make_graph({"A", "B", "C", "D"}, {{0, 1, 3}, {2, 3, 1}});
    const engine::Solution solution = report_graphs::solve(graph);
    // The longer earlier contents show that the file is rewritten from empty rather than
    // overwritten in place.
    const std::string path = dir_.write(
        "run.graph_data.txt", "an earlier run's longer contents that must go away entirely\n");

    ASSERT_TRUE(engine::load_graph_input_data(graph, path, solution));
    // The two arcs are separate components, so each potential is ±half its own flow. The indices
    // are 1-based: A→B is written as out 1, in 2.
    EXPECT_EQ(read_file(path),
              "project_name = P\n"
              "nodes = A,B,C,D\n"
              "component = [0, 0, 1, 1]\n"
              "potential = [-1.5, 1.5, -0.5, 0.5]\n"
              "weights = [0.2286, 0.7714, 0.4, 0.6]\n"
              "idxin = [2, 4]\n"
              "idxout = [1, 3]\n"
              "flowvalues = [3.0, 1.0]\n"
              "tree_idxs = [1, 2]\n"
              "chords_idxs = []\n"
              "cycle_inconsistency = []\n");
}

TEST_F(IoTest, GraphDataLeavesIsolatedNodesOutAndListsChordsPerTree) {
    engine::Graph graph = report_graphs::demo_graph();
    const engine::Solution solution = report_graphs::solve(graph);
    const std::string path = dir_.file("demo.graph_data.txt");

    ASSERT_TRUE(engine::load_graph_input_data(graph, path, solution));
    // The component numbers keep their gap at 1, where the isolated node was left out. The chords
    // are B→C (2 + (-4) + 1 = -1) and E→F (1 + (-1) + 2 = 2).
    EXPECT_EQ(read_file(path),
              "project_name = Demo\n"
              "nodes = A,B,C,D,E,F\n"
              "component = [0, 0, 0, 2, 2, 2]\n"
              "potential = [-1.7, -0.3, 2.0, -1.0, 0.3, 0.7]\n"
              "weights = [0.1401, 0.2405, 0.6194, 0.2136, 0.3667, 0.4198]\n"
              "idxin = [2, 3, 3, 6, 7, 7]\n"
              "idxout = [1, 2, 1, 5, 6, 5]\n"
              "flowvalues = [1.0, 2.0, 4.0, 2.0, 1.0, 1.0]\n"
              "tree_idxs = [1, 3, 4, 6]\n"
              "chords_idxs = [2, 5]\n"
              "cycle_inconsistency = [-1.0, 2.0]\n");
}

TEST_F(IoTest, GraphDataShowsArcsTurnedRoundBySolving) {
    engine::Graph graph = engine::testing::make_graph({"A", "B"}, {{0, 1, -2}}, "R");
    const engine::Solution solution = report_graphs::solve(graph);
    const std::string path = dir_.file("r.graph_data.txt");

    ASSERT_TRUE(engine::load_graph_input_data(graph, path, solution));
    // A→B with -2 is written as B→A with 2, and the potentials follow the reversed arc.
    EXPECT_EQ(read_file(path),
              "project_name = R\n"
              "nodes = A,B\n"
              "component = [0, 0]\n"
              "potential = [1.0, -1.0]\n"
              "weights = [0.6923, 0.3077]\n"
              "idxin = [1]\n"
              "idxout = [2]\n"
              "flowvalues = [2.0]\n"
              "tree_idxs = [1]\n"
              "chords_idxs = []\n"
              "cycle_inconsistency = []\n");
}

TEST_F(IoTest, GraphDataRealFormsAndTreesInComponentOrder) {
    // Values set by hand, as no solve gives them all at once.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    engine::Graph graph;
    graph.name = "H";
    graph.nodes = {{"a", 0, 1e16, 1.0, 0.0},
                   {"b", 1, -0.04, 0.0, 0.0},
                   {"c", 2, kNaN, kNaN, 0.0},
                   {"d", 3, kInf, 0.00004, 0.0},
                   {"e", 4, 0.0, 0.0, 0.0}};
    // No solve runs, so these arcs are written as set, their negative flows included.
    graph.arcs = {{0, 1, 0, -0.04}, {1, 3, 2, 1e16}, {2, 2, 3, -kInf}};
    // The third component holds only node e, which is not in active and so stays out of the node
    // list.
    graph.components = {{0, 1}, {2, 3}, {4}};
    graph.active = {0, 1, 2, 3};
    // std::map orders the trees by component, so they are written in component order whatever the
    // order they were set in.
    std::map<std::size_t, engine::SpanningTree> trees;
    trees[1].tree_idxs = {1};
    trees[1].chords_idxs = {2};
    trees[1].chord_inconsistency = {-2.25};
    trees[0].tree_idxs = {0};
    const engine::Solution solution(std::move(trees), {});
    const std::string path = dir_.file("h.graph_data.txt");

    ASSERT_TRUE(engine::load_graph_input_data(graph, path, solution));
    // Potentials and flows keep one decimal, so -0.04 becomes -0.0 and -2.25 becomes -2.3, while
    // weights keep four, so 0.00004 becomes 0.0. Very large values, NaN and infinities are written
    // in their own forms.
    EXPECT_EQ(read_file(path),
              "project_name = H\n"
              "nodes = a,b,c,d\n"
              "component = [0, 0, 1, 1]\n"
              "potential = [1e16, -0.0, NaN, inf]\n"
              "weights = [1.0, 0.0, NaN, 0.0]\n"
              "idxin = [2, 4, 3]\n"
              "idxout = [1, 3, 4]\n"
              "flowvalues = [-0.0, 1e16, -inf]\n"
              "tree_idxs = [1, 2]\n"
              "chords_idxs = [3]\n"
              "cycle_inconsistency = [-2.3]\n");
}

// A file that cannot be created gives the message a results file gives; a write that fails
// gives the system's error.
TEST_F(IoTest, GraphDataWriteFailuresAreReported) {
    engine::Graph graph = report_graphs::demo_graph();
    const engine::Solution solution = report_graphs::solve(graph);
    const std::string missing = dir_.file("missing/demo.graph_data.txt");
    const std::string folder = dir_.file("folder.graph_data.txt");
    // A directory under the output file's name cannot be opened as the file.
    std::filesystem::create_directory(folder);
    // The file is far smaller than the buffer: the failure comes from the final flush.
    const std::string limited = dir_.write("demo.graph_data.txt", "earlier");
    struct Case {
        std::string path;
        engine::GraphDataFailure error;
    };
    const Case cases[] = {
        {missing, "Cannot create file: " + missing + ": No such file or directory (os error 2)"},
        {"/dev/full", "Cannot create file: /dev/full: Not a regular file"},
        {folder, "Cannot create file: " + folder + ": Is a directory (os error 21)"},
        {limited, my::SystemError{EFBIG, limited}},
    };
    for (const Case& c : cases) {
        // The limit is set again for each case and lasts only for that write.
        const varnel_testing::FileSizeLimit limit(16);
        const auto written = engine::load_graph_input_data(graph, c.path, solution);
        ASSERT_FALSE(written) << c.path;
        EXPECT_EQ(written.error(), c.error) << c.path;
    }
    // The failed write leaves the earlier contents in place.
    EXPECT_EQ(read_file(limited), "earlier");
}

TEST_F(IoTest, GraphDataLargerThanTheBufferIsWrittenWhole) {
    std::vector<std::string> names;
    std::vector<engine::testing::ArcSpec> arcs;
    for (std::size_t i = 0; i < 2000; ++i) names.push_back("node_" + std::to_string(i));
    // There are 1000 separate pairs with flow 1, so the potentials alternate -0.5 and 0.5 and no
    // tree has a chord.
    for (std::size_t i = 0; i + 1 < names.size(); i += 2) arcs.push_back({i, i + 1, 1.0});
    engine::Graph graph = engine::testing::make_graph(names, arcs, "Big");
    const engine::Solution solution = report_graphs::solve(graph);
    const std::string path = dir_.file("big.graph_data.txt");

    ASSERT_TRUE(engine::load_graph_input_data(graph, path, solution));
    std::string nodes = "nodes = ";
    std::string potentials = "potential = [";
    for (std::size_t i = 0; i < names.size(); ++i) {
        nodes += (i > 0 ? "," : "") + names[i];
        potentials += std::string(i > 0 ? ", " : "") + (i % 2 == 0 ? "-0.5" : "0.5");
    }
    std::istringstream lines(read_file(path));
    std::string line;
    std::vector<std::string> read_lines;
    while (std::getline(lines, line)) read_lines.push_back(line);
    // All 11 keys are still there, each on one line, however long the nodes and potential lines
    // grow.
    ASSERT_EQ(read_lines.size(), 11u);
    EXPECT_EQ(read_lines[1], nodes);
    EXPECT_EQ(read_lines[3], potentials + "]");
    EXPECT_EQ(read_lines[10], "cycle_inconsistency = []");
}

}  // namespace
