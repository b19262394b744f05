// make_flow_file seen from outside: its messages and statuses, and the graphs it writes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/components.hpp"
#include "engine/flow_reader.hpp"
#include "my/process.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

// The usage text that ends every argument refusal: a bad kind, count or size puts its own message
// line before it, while a wrong number of arguments gets the usage alone.
const std::string kUsage =
    "usage: make_flow_file <mixed|path|grid> <nodes, at least 2> <file> "
    "[<arcs, enough for a tree per component> [<component size, at least 2>]]\n";

TEST(MakeFlowFile, EachRefusalNamesItsReasonAndStatus) {
    const varnel_testing::TempDir dir("make_flow_file_");
    const std::string file = dir.file("out.dat");
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Argument faults expect status 2 and write faults expect status 1. The arc minimum matches
    // nodes less components: 10 nodes in one component need 9 arcs, and 10 in components of 3 (4
    // components) need 6. The last case, 9 arcs for two components of 5 that need 8, succeeds with
    // nothing on standard error.
    const Case cases[] = {
        {{}, 2, kUsage},
        {{"mixed", "10"}, 2, kUsage},
        {{"mixed", "10", file, "50", "2", "extra"}, 2, kUsage},
        {{"cube", "10", file},
         2,
         "make_flow_file: not a kind of graph (mixed, path or grid): 'cube'\n" + kUsage},
        {{"grid", "1", file}, 2, "make_flow_file: not a node count of at least 2: '1'\n" + kUsage},
        {{"grid", "10x", file},
         2,
         "make_flow_file: not a node count of at least 2: '10x'\n" + kUsage},
        {{"mixed", "10", file, "many"}, 2, "make_flow_file: not an arc count: 'many'\n" + kUsage},
        {{"mixed", "10", file, "50", "1"},
         2,
         "make_flow_file: not a component size of at least 2: '1'\n" + kUsage},
        {{"mixed", "10", file, "8"},
         2,
         "make_flow_file: too few arcs for a tree in every component: '8', at least 9\n" + kUsage},
        {{"path", "10", file, "5", "3"},
         2,
         "make_flow_file: too few arcs for a tree in every component: '5', at least 6\n" + kUsage},
        {{"mixed", "10", "/nonexistent/x.dat"},
         1,
         "make_flow_file: cannot write /nonexistent/x.dat: No such file or directory (os error "
         "2)\n"},
        {{"grid", "10", folder},
         1,
         "make_flow_file: cannot write " + folder + ": Is a directory (os error 21)\n"},
        {{"mixed", "10", file, "9", "5"}, 0, ""},
    };
    for (const Case& c : cases) {
        // The run is checked first, so that a program that could not be started stops the test
        // instead of being read as a wrong status.
        const auto run = my::run_captured(MAKE_FLOW_FILE_PROGRAM, c.args);
        ASSERT_TRUE(run) << run.error().message();
        // The arguments go with each expectation so that a failure names its case. Standard output
        // must stay empty on success as well as on refusal.
        const std::string args = testing::PrintToString(c.args);
        EXPECT_EQ(run->status.code, c.status) << args;
        EXPECT_EQ(run->out, "") << args;
        EXPECT_EQ(run->err, c.err) << args;
    }
}

// A grid holds the nodes asked, in one component, whether or not they make a square.
TEST(MakeFlowFile, AGridHasTheNodesAskedInOneComponent) {
    const varnel_testing::TempDir dir("make_flow_file_");
    const std::string file = dir.file("grid.dat");
    // 2 is the least count allowed and 49 is a square, while 3, 10 and 50 are not squares.
    for (const std::size_t nodes : {2, 3, 10, 49, 50}) {
        const auto run =
            my::run_captured(MAKE_FLOW_FILE_PROGRAM, {"grid", std::to_string(nodes), file});
        ASSERT_TRUE(run && run->status.code == 0) << nodes;
        auto flow = engine::load_graph_dsl(file);
        ASSERT_TRUE(flow) << flow.error();
        // Components are filled here because loading the file leaves them unset, and the count of
        // one below depends on them.
        engine::set_connected_components(flow->graph);
        EXPECT_EQ(flow->graph.nodes.size(), nodes);
        EXPECT_EQ(flow->graph.components.size(), 1u) << nodes;
    }
}

}  // namespace
