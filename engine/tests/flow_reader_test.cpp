/*
 * Tests the reader of the flow file format. parse_flow_text turns text into a graph (name, nodes,
 * arcs) plus a GraphCosmetics record, and load_graph_dsl adds file-level checks before parsing.
 * Text is split into bracketed sections of semicolon-ended key = value statements: [project] holds
 * the name, [nodes] the node names, [arcs] and [arcs-*] parallel heads, tails and fvalues lists,
 * and [option] the cosmetics. Both functions return either the result or the text of the first
 * fault, and the tests pin the exact messages and the order in which faults win.
 */
#include "engine/flow_reader.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine_testing/graph_builders.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using engine::testing::ArcSpec;

// Folder of the sample files used below, such as basic.dat and invalid_utf8.dat.
const std::string kDataDir = std::string(TEST_DATA_DIR) + "/flow";

// Names in node order, so comparing lists checks both the names and their positions.
std::vector<std::string> node_names(const engine::Graph& graph) {
    std::vector<std::string> names;
    for (const auto& node : graph.nodes) names.push_back(node.name);
    return names;
}

// Checks the arcs, their numbering and the untouched solver fields of a freshly read graph.
void expect_read_graph(const engine::Graph& graph, const std::vector<std::string>& names,
                       const std::vector<ArcSpec>& arcs) {
    EXPECT_EQ(node_names(graph), names);
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        EXPECT_EQ(graph.nodes[i].idx, i);
        EXPECT_EQ(graph.nodes[i].potential, 0.0);
        EXPECT_EQ(graph.nodes[i].weight, 0.0);
        EXPECT_EQ(graph.nodes[i].log_weight, 0.0);
    }
    ASSERT_EQ(graph.arcs.size(), arcs.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        SCOPED_TRACE("arc " + std::to_string(k));
        // Arcs are numbered from 0 in reading order across all arc sections.
        EXPECT_EQ(graph.arcs[k].idx, k);
        EXPECT_EQ(graph.arcs[k].head, arcs[k].head);
        EXPECT_EQ(graph.arcs[k].tail, arcs[k].tail);
        // NaN never equals itself, so a NaN flow is checked by kind rather than by value.
        if (std::isnan(arcs[k].flow)) {
            EXPECT_TRUE(std::isnan(graph.arcs[k].flow));
        } else {
            EXPECT_EQ(graph.arcs[k].flow, arcs[k].flow);
        }
    }
    EXPECT_FALSE(graph.lineage.has_value());
    EXPECT_TRUE(graph.active.empty());
    EXPECT_TRUE(graph.components.empty());
    EXPECT_TRUE(graph.inc_angles.empty());
}

// Options the file leaves unset come out as base 1.5, no arcs_norm or xrange, every flag false and
// aggregation None.
TEST(FlowReaderTest, LoadsAFlowFile) {
    const auto file = engine::load_graph_dsl(kDataDir + "/basic.dat");
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(file->graph.name, "Basic example");
    expect_read_graph(file->graph, {"A", "B", "C"}, {{1, 0, 1.0}, {2, 1, 2.0}});
    const engine::GraphCosmetics& options = file->cosmetics;
    EXPECT_EQ(options.base, 1.5);
    EXPECT_FALSE(options.arcs_norm.has_value());
    EXPECT_FALSE(options.xrange.has_value());
    EXPECT_FALSE(options.log_input);
    EXPECT_FALSE(options.sort_output);
    EXPECT_FALSE(options.reverse_sort_output);
    EXPECT_EQ(options.aggregation, my::Aggregation::None);
}

// Arcs are given as (index of the tails entry, index of the heads entry, flow). With nodes A, B,
// C, "heads = A; tails = B; fvalues = 1" is {1, 0, 1.0}.
struct GraphCase {
    std::string name;
    std::string text;
    std::string project;
    std::vector<std::string> nodes;
    std::vector<ArcSpec> arcs;
};

TEST(FlowReaderTest, ReadsNodesArcsAndProjectName) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Without a [project] section the name is "Project name". Every blank and carriage return is
    // removed from node names, so "New York" is read as NewYork. The project name loses only its
    // outer blanks and its carriage returns: "  My  big\r project " becomes "My  big project". A
    // repeated name resolves to its last position, so with A,B,A a head of A is index 2.
    const GraphCase cases[] = {
        {"minimal file",
         "[nodes]\nnodes_names = A, B, C;\n[arcs]\nheads = A,B;\ntails = B,C;\nfvalues = 1,2;\n",
         "Project name",
         {"A", "B", "C"},
         {{1, 0, 1.0}, {2, 1, 2.0}}},
        {"blanks vanish from names but stay in the project name",
         "[project]\nproject_name =  My  big\r project ;\n[nodes]\nnodes_names = New York, "
         "Paris;\n[arcs]\nheads = New York;\ntails = Par is;\nfvalues = 3;",
         "My  big project",
         {"NewYork", "Paris"},
         {{1, 0, 3.0}}},
        {"an empty piece is a node named with the empty text",
         "[nodes]\nnodes_names = A,,B;\n[arcs]\nheads = ,A;\ntails = A,B;\nfvalues = 1,2;\n",
         "Project name",
         {"A", "", "B"},
         {{0, 1, 1.0}, {2, 0, 2.0}}},
        {"a name listed twice refers to its last occurrence",
         "[nodes]\nnodes_names = A,B,A;\n[arcs]\nheads = A;\ntails = B;\nfvalues = 1;\n",
         "Project name",
         {"A", "B", "A"},
         {{1, 2, 1.0}}},
        {"a later nodes_names replaces the node list",
         "[nodes]\nnodes_names = X,Y,Z;\nnodes_names = A,B;\n[arcs]\nheads = B;\ntails = "
         "A;\nfvalues = 1;\n",
         "Project name",
         {"A", "B"},
         {{0, 1, 1.0}}},
        {"flows in the real-number syntax",
         "[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A,A,B,B;\ntails = B,B,A,A;\nfvalues = "
         "1e3,-2.5,inf,nan;\n",
         "Project name",
         {"A", "B"},
         {{1, 0, 1000.0}, {1, 0, -2.5}, {0, 1, inf}, {0, 1, nan}}},
        {"arc sections in file order; other sections ignored",
         "[arcs-b]\nheads = B;\ntails = A;\nfvalues = 1;\n[nodes]\nnodes_names = A,B,C;\n[arcs]\n"
         "heads = C;\ntails = A;\nfvalues = 2;\n[Arcs]\nbad;\n[arcsx]\nx = 1;\n[arcs-a]\nheads = "
         "A;\ntails = C;\nfvalues = 3;\n[misc]\njunk;\n",
         "Project name",
         {"A", "B", "C"},
         {{0, 1, 1.0}, {0, 2, 2.0}, {2, 0, 3.0}}},
        {"a later list replaces the earlier one of its section",
         "[nodes]\nnodes_names = A,B,C;\n[arcs]\nheads = A,A;\nheads = C;\ntails = B;\nfvalues = "
         "7,8;\nfvalues = 9;\n",
         "Project name",
         {"A", "B", "C"},
         {{1, 2, 9.0}}},
        {"an arc section without statements adds nothing",
         "[nodes]\nnodes_names = A,B;\n[arcs-empty]\n[arcs]\nheads = A;\ntails = B;\nfvalues = "
         "1;\n",
         "Project name",
         {"A", "B"},
         {{1, 0, 1.0}}},
        {"empty statements are skipped and values may hold =",
         "[project]\nproject_name = a=b;;  ;\n[nodes]\n;nodes_names = A,B;;\n[arcs]\nheads = A "
         ";; tails = B; fvalues = 1 ;\n",
         "a=b",
         {"A", "B"},
         {{1, 0, 1.0}}},
        {"an empty project name",
         "[project]\nproject_name = ;\n[nodes]\nnodes_names = A,B;\n"
         "[arcs]\nheads = A;\ntails = B;\nfvalues = 1;\n",
         "",
         {"A", "B"},
         {{1, 0, 1.0}}},
        {"carriage returns inside values",
         "[project]\r\nproject_name = P\rQ;\r\n[nodes]\r\nnodes_names = A,\rB;\r\n[arcs]\r\n"
         "heads = A;\r\ntails = B;\r\nfvalues = 1\r;\r\n",
         "PQ",
         {"A", "B"},
         {{1, 0, 1.0}}},
        {"later section of the same name wins",
         "[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A;\ntails = B;\nfvalues = 1;\n[arcs-x]\n"
         "heads = B;\ntails = A;\nfvalues = 2;\n[arcs]\nheads = B;\ntails = A;\nfvalues = 3;\n",
         "Project name",
         {"A", "B"},
         {{0, 1, 3.0}, {0, 1, 2.0}}},
    };
    // Statements end at ";" rather than at line ends, so several may share a line and empty ones
    // are skipped. Arc sections are read in file order. A repeated [arcs] replaces the earlier one
    // in that earlier position, which is why flow 3 comes before 2. Sections with other names are
    // ignored unread.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = engine::parse_flow_text(c.text);
        ASSERT_TRUE(file.has_value()) << file.error();
        EXPECT_EQ(file->graph.name, c.project);
        expect_read_graph(file->graph, c.nodes, c.arcs);
    }
}

// Smallest valid graph, used as a prefix so that option and error cases get past the node and arc
// checks.
constexpr const char* kGraph =
    "[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A;\ntails = B;\nfvalues = 1;\n";

// Option values lose their blanks before they are read, so "1 0" reads as 10; aggregation ignores
// case, so SUM is accepted.
TEST(FlowReaderTest, ReadsOptions) {
    const auto file = engine::parse_flow_text(std::string(kGraph) +
                                              "[option]\nbase = 2;\narcs_norm = 1 0;\nxrange = 2, "
                                              "5;\naggregation = SUM;\nlog_input = true;\n");
    ASSERT_TRUE(file.has_value()) << file.error();
    const engine::GraphCosmetics& options = file->cosmetics;
    EXPECT_EQ(options.base, 2.0);
    EXPECT_EQ(options.arcs_norm, 10.0);
    EXPECT_EQ(options.xrange, (engine::Range{2.0, 5.0}));
    EXPECT_EQ(options.aggregation, my::Aggregation::Sum);
    EXPECT_TRUE(options.log_input);
    EXPECT_FALSE(options.sort_output);
    EXPECT_FALSE(options.reverse_sort_output);

    // No range is checked here, and blanks go before the aggregation is read.
    const auto unchecked = engine::parse_flow_text(
        std::string(kGraph) +
        "[option]\nbase = 1;\nbase = -3;\narcs_norm = -1;\nxrange = 5,2;\naggregation = Aver "
        "age;\nlog_input = true;\nlog_input = false;\n");
    // A repeated key keeps its last value: base -3, and log_input false.
    ASSERT_TRUE(unchecked.has_value()) << unchecked.error();
    EXPECT_EQ(unchecked->cosmetics.base, -3.0);
    EXPECT_EQ(unchecked->cosmetics.arcs_norm, -1.0);
    EXPECT_EQ(unchecked->cosmetics.xrange, (engine::Range{5.0, 2.0}));
    EXPECT_EQ(unchecked->cosmetics.aggregation, my::Aggregation::Average);
    EXPECT_FALSE(unchecked->cosmetics.log_input);
}

struct ErrorCase {
    std::string text;
    std::string message;
};

// Precedence: unknown [project] keys are reported before a missing [nodes] section, which is
// reported before arc faults. Empty arc sections give "No arcs found" even when a faulty [option]
// follows. Within a section, unknown keys come first, then unreadable fvalues, unequal list
// lengths, and finally unknown nodes or loops in arc order.
TEST(FlowReaderTest, ReportsTheFirstFault) {
    const std::string g = kGraph;
    // A header followed by "#" text is taken as a statement without a semicolon, and the quoted
    // line stops before the "#", keeping the blank. Section names must match exactly, so "[ nodes
    // ]" counts as absent. log_input accepts only lower-case true and false.
    const ErrorCase cases[] = {
        {"[nodes] # list\nnodes_names = A;\n",
         "[Warning] semicolon is missing at line: '[nodes] ' "},
        {"[data]\n1;2;3\n", "Data section should be comma separated: 1;2;3"},
        {"", "[nodes] section is required but missing."},
        {"# nothing here\n", "[nodes] section is required but missing."},
        {"[project]\nproject_name = A;\n[arcs]\nheads = Q;\n",
         "[nodes] section is required but missing."},
        {"[ nodes ]\nnodes_names = A,B;\n", "[nodes] section is required but missing."},
        {"[project]\nname = A;\n[arcs]\nheads = Q;\n",
         "Unknown key 'name' in [project]. Expected: project_name."},
        {"[project]\n= A;\n" + g, "Unknown key '' in [project]. Expected: project_name."},
        {"[project]\nProject_name = A;\n" + g,
         "Unknown key 'Project_name' in [project]. Expected: project_name."},
        {"[project]\njunk;\n" + g, "Missing value"},
        {"[nodes]\nnames = A,B;\n", "Unknown key 'names' in [nodes]. Expected: nodes_names."},
        {"[nodes]\nnodes_names;\n", "Missing value"},
        {"[nodes]\n", "No nodes found. Check nodes_names in [nodes] section."},
        {"[nodes]\n;;\n[arcs]\nheads = A;\n",
         "No nodes found. Check nodes_names in [nodes] section."},
        {"[nodes]\nnodes_names = A,B;\n",
         "No arcs found. At least one [arcs] or [arcs-*] section is required."},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\n[arcs-x]\n[option]\nbase = abc;\n",
         "No arcs found. At least one [arcs] or [arcs-*] section is required."},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nweights = 1;\n",
         "Unknown key 'weights' in section [arcs]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads;\n", "Missing value"},
        {"[nodes]\nnodes_names = A,B;\n[arcs-2024]\nheads = A;\ntails = B;\nfvalues = 1,,2;\n",
         "Failed parsing fvalues in [arcs-2024]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nfvalues = abc;\n",
         "Failed parsing fvalues in [arcs]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nfvalues = ;\n", "Failed parsing fvalues in [arcs]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nfvalues = 1e;\nheads = Q;\n",
         "Failed parsing fvalues in [arcs]"},
        {"[nodes]\nnodes_names = A,B,C;\n[arcs]\nheads = A,B,C;\ntails = B,C,A;\nfvalues = 1,2;\n",
         "heads/tails/fvalues length mismatch in [arcs]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs-x]\nheads = A;\n",
         "heads/tails/fvalues length mismatch in [arcs-x]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = Q,R;\ntails = B;\nfvalues = 1;\n",
         "heads/tails/fvalues length mismatch in [arcs]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A,Q R;\ntails = B,Z;\nfvalues = 1,2;\n",
         "Unknown node 'QR' in heads of [arcs]. Check [nodes] section."},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A,B;\ntails = B,Z;\nfvalues = 1,2;\n",
         "Unknown node 'Z' in tails of [arcs]. Check [nodes] section."},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = a;\ntails = B;\nfvalues = 1;\n",
         "Unknown node 'a' in heads of [arcs]. Check [nodes] section."},
        {"[nodes]\nnodes_names = X,Y;\nnodes_names = A,B;\n[arcs]\nheads = X;\ntails = B;\n"
         "fvalues = 1;\n",
         "Unknown node 'X' in heads of [arcs]. Check [nodes] section."},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A;\ntails = A;\nfvalues = 1;\n",
         "  [INPUT ERROR] Loops are not allowed: A = A (head = tail): "},
        {"[nodes]\nnodes_names = A,B;\n[arcs]\nheads = A,Q;\ntails = A,B;\nfvalues = 1,2;\n",
         "  [INPUT ERROR] Loops are not allowed: A = A (head = tail): "},
        {"[nodes]\nnodes_names = A,B;\n[arcs-b]\nheads = A;\ntails = B;\nfvalues = 1;\nx = 1;\n"
         "[arcs-a]\nfvalues = z;\n",
         "Unknown key 'x' in section [arcs-b]"},
        {"[nodes]\nnodes_names = A,B;\n[arcs- spaced ]\nheads = Q;\ntails = B;\nfvalues = 1;\n",
         "Unknown node 'Q' in heads of [arcs- spaced ]. Check [nodes] section."},
        {g + "[option]\nbase = abc;\n", "Invalid base"},
        {g + "[option]\nbase = ;\n", "Invalid base"},
        {g + "[option]\narcs_norm = 1,2;\n", "Invalid arcs_norm"},
        {g + "[option]\nxrange = 2;\n", "Invalid xrange"},
        {g + "[option]\nxrange = 2,5,7;\n", "Invalid xrange"},
        {g + "[option]\naggregation = max;\n", "Invalid aggregation"},
        {g + "[option]\nlog_input = TRUE;\n", "Invalid log_input"},
        {g + "[option]\nlog_input = 1;\n", "Invalid log_input"},
        {g + "[option]\nbase;\n", "Missing value"},
        {g + "[option]\nsort_output = true;\n",
         "Unknown key 'sort_output' in [option].\n  Valid keys: aggregation, arcs_norm, xrange, "
         "base, log_input."},
    };
    // Every row must fail, with exactly the listed message.
    for (const auto& c : cases) {
        const auto file = engine::parse_flow_text(c.text);
        ASSERT_FALSE(file.has_value()) << c.text;
        EXPECT_EQ(file.error(), c.message) << c.text;
    }
}

// parse_kv splits at the first "=" and trims both sides, including Unicode blanks such as the
// no-break and ideographic spaces. "=" alone gives two empty texts, and text without "=" is the
// "Missing value" fault seen above.
TEST(FlowReaderTest, ParseKvSplitsAtTheFirstEquals) {
    using KV = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(engine::parse_kv(" a = b = c "), (KV{"a", "b = c"}));
    EXPECT_EQ(engine::parse_kv("="), (KV{"", ""}));
    EXPECT_EQ(engine::parse_kv("key=\u00a0v\u3000"), (KV{"key", "v"}));
    const auto missing = engine::parse_kv("no equals sign");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Missing value");
}

// Long lists are shared out between threads: results and messages must be those of a plain
// reading in order.
class LongListsTest : public ::testing::Test {
  protected:
    // Enough nodes for their index to be built by several jobs.
    static constexpr std::size_t kNodes = 100000;
    // Arc k gets head (k·7919) mod kNodes and a tail 1 to 13 places further on, so no arc is a
    // loop. For k = 1 that is head n7919, tail n7921 and flow 1.5.
    static constexpr std::size_t kArcs = 300000;

    void SetUp() override {
        for (std::size_t k = 0; k < kArcs; ++k) {
            const std::size_t head = (k * 7919) % kNodes;
            const std::size_t tail = (head + 1 + k % 13) % kNodes;
            heads_.push_back(fmt::format("n{}", head));
            tails_.push_back(fmt::format("n{}", tail));
            flows_.push_back(std::to_string(k % 100) + ".5");
            expected_.push_back({tail, head, static_cast<double>(k % 100) + 0.5});
        }
    }

    // The pieces are joined with ", ", so the reader must drop the blank after each comma.
    static std::string joined(const std::vector<std::string>& pieces) {
        std::string text;
        for (const auto& piece : pieces) text += (text.empty() ? "" : ", ") + piece;
        return text;
    }

    // All arcs go into a single [arcs-long] section, so each of the three statements holds 300000
    // entries.
    std::string text() const {
        std::string nodes;
        for (std::size_t i = 0; i < kNodes; ++i) nodes += (i ? ",n" : "n") + std::to_string(i);
        return "[nodes]\nnodes_names = " + nodes + ";\n[arcs-long]\nheads = " + joined(heads_) +
               ";\ntails = " + joined(tails_) + ";\nfvalues = " + joined(flows_) + ";\n";
    }

    std::vector<std::string> heads_;
    std::vector<std::string> tails_;
    std::vector<std::string> flows_;
    std::vector<ArcSpec> expected_;
};

TEST_F(LongListsTest, ReadsEveryArc) {
    const auto file = engine::parse_flow_text(text());
    ASSERT_TRUE(file.has_value()) << file.error();
    ASSERT_EQ(file->graph.nodes.size(), kNodes);
    for (std::size_t i = 0; i < kNodes; ++i) {
        ASSERT_EQ(file->graph.nodes[i].name, "n" + std::to_string(i));
        ASSERT_EQ(file->graph.nodes[i].idx, i);
    }
    ASSERT_EQ(file->graph.arcs.size(), expected_.size());
    for (std::size_t k = 0; k < expected_.size(); ++k) {
        ASSERT_EQ(file->graph.arcs[k].idx, k);
        ASSERT_EQ(file->graph.arcs[k].head, expected_[k].head) << k;
        ASSERT_EQ(file->graph.arcs[k].tail, expected_[k].tail) << k;
        ASSERT_EQ(file->graph.arcs[k].flow, expected_[k].flow) << k;
    }
}

// The bad tail at arc 100 is reported, not the bad head at arc 250000: faults come out in arc
// order whatever list they sit in.
TEST_F(LongListsTest, ReportsTheFirstFaultyArc) {
    heads_[250000] = "late";
    tails_[100] = "early";
    auto file = engine::parse_flow_text(text());
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "Unknown node 'early' in tails of [arcs-long]. Check [nodes] section.");

    // Arc 100 becomes a loop on n91900 (100·7919 mod 100000). It is reported although the bad head
    // at 250000 remains.
    tails_[100] = heads_[100];
    file = engine::parse_flow_text(text());
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "  [INPUT ERROR] Loops are not allowed: " + heads_[100] + " = " +
                                heads_[100] + " (head = tail): ");

    // The comma splits the last flow into "1" and "5x", and the fvalues fault wins over both the
    // earlier loop and the unknown head.
    flows_[kArcs - 1] = "1,5x";
    file = engine::parse_flow_text(text());
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "Failed parsing fvalues in [arcs-long]");
}

// Each test gets its own temporary folder for files, links, FIFOs and sockets.
class FlowFileTest : public ::testing::Test {
  protected:
    varnel_testing::TempDir dir_{"flow_reader_"};
};

// A directory, with or without a trailing slash, is reported first, then anything absent: a
// dangling link, a path under a missing folder or the empty path. A name byte that is not UTF-8
// shows as U+FFFD. Then come invalid UTF-8 content, non-regular files, and last the parser's own
// faults.
TEST_F(FlowFileTest, FileMessagesInOrderOfPrecedence) {
    const std::string folder = kDataDir;
    const std::string missing = dir_.file("missing.dat");
    const std::string dangling = dir_.file("dangling.dat");
    fs::create_symlink(dir_.file("nowhere.dat"), dangling);
    const std::string invalid = kDataDir + "/invalid_utf8.dat";
    const std::string faulty = dir_.write("faulty.dat", "[nodes]\nnodes_names = A,B\n");
    const std::string fifo = dir_.file("fifo.dat");
    // Opening a FIFO for reading blocks until a writer appears, so it has to be refused as not a
    // regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ErrorCase cases[] = {
        {folder, "Expected a file but found a directory: '" + folder +
                     "'. Did you forget the .dat extension?"},
        {folder + "/", "Expected a file but found a directory: '" + folder +
                           "/'. Did you forget the .dat extension?"},
        {missing, "File not found: '" + missing + "'."},
        {dangling, "File not found: '" + dangling + "'."},
        {missing + "/x.dat", "File not found: '" + missing + "/x.dat'."},
        {"", "File not found: ''."},
        {dir_.file("caf\xe9.dat"), "File not found: '" + dir_.file("caf\ufffd.dat") + "'."},
        {invalid, "Failed to read '" + invalid + "': stream did not contain valid UTF-8"},
        {fifo, "Failed to read '" + fifo + "': Not a regular file"},
        {"/dev/zero", "Failed to read '/dev/zero': Not a regular file"},
        {faulty, "[Warning] semicolon is missing at line: 'nodes_names = A,B' "},
    };
    for (const auto& c : cases) {
        const auto file = engine::load_graph_dsl(c.text);
        ASSERT_FALSE(file.has_value()) << c.text;
        EXPECT_EQ(file.error(), c.message);
    }
}

TEST_F(FlowFileTest, AFileThatCannotBeOpenedGivesTheSystemDescription) {
    // A socket has metadata but cannot be opened as a file, whatever the user's rights.
    const std::string path = dir_.file("socket.dat");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, hence the strict bound and the copy of
    // size() + 1 bytes.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The socket stays bound while loading. Opening a socket path fails with ENXIO, whose text is
    // "No such device or address".
    const auto file = engine::load_graph_dsl(path);
    ::close(fd);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "Failed to read '" + path + "': No such device or address");
}

TEST_F(FlowFileTest, AFileWithoutReadPermission) {
    // Root ignores permission bits, so no refusal would be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = dir_.write("locked.dat", kGraph);
    // Mode 0 clears every permission bit.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const auto file = engine::load_graph_dsl(path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "Failed to read '" + path + "': Permission denied");
}

// The .txt extension is accepted, and multibyte names and the project name are read unchanged.
TEST_F(FlowFileTest, ReadsFilesWithUtf8NamesAndAnyExtension) {
    const std::string path = dir_.write("flows.txt",
                                        "[project]\nproject_name = Café ∑;\n[nodes]\nnodes_names = "
                                        "Zürich,Αθήνα;\n[arcs]\nheads = Αθήνα;\ntails = Zürich;\n"
                                        "fvalues = 2;\n");
    const auto file = engine::load_graph_dsl(path);
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(file->graph.name, "Café ∑");
    expect_read_graph(file->graph, {"Zürich", "Αθήνα"}, {{0, 1, 2.0}});
}

// A long file is checked for UTF-8 in pieces on several threads, cut between characters of two
// and three bytes: a faulty byte anywhere, near a cut too, is found.
TEST_F(FlowFileTest, LongFilesAreCheckedForUtf8Whole) {
    std::string names;
    // Each name mixes two-byte (é) and three-byte (€) characters around a number, so the text runs
    // to several megabytes.
    for (int i = 0; i < 300000; ++i) names += (i ? ",é" : "é") + std::to_string(i) + "€";
    const std::string text =
        "[nodes]\nnodes_names = " + names + ";\n[arcs]\nheads = é0€;\ntails = é1€;\nfvalues = 1;\n";
    const auto file = engine::load_graph_dsl(dir_.write("long.dat", text));
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(file->graph.nodes.size(), 300000u);
    EXPECT_EQ(file->graph.nodes.back().name, "é299999€");

    // Faults go at the start, as a lone continuation byte in the middle, as the overlong form C0
    // 80 in the middle, and as a three-byte character cut short at the end.
    const std::string faulty[] = {
        "\x80" + text,
        text.substr(0, text.size() / 2) + "\x80" + text.substr(text.size() / 2),
        text.substr(0, text.size() / 2) + "\xC0\x80" + text.substr(text.size() / 2),
        text + "\xE2\x82",
    };
    for (const auto& bytes : faulty) {
        const std::string path = dir_.write("faulty.dat", bytes);
        const auto read = engine::load_graph_dsl(path);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(),
                  "Failed to read '" + path + "': stream did not contain valid UTF-8");
    }
}

// An empty file is not refused as empty here; it reaches the parser and fails for lack of a
// [nodes] section.
TEST_F(FlowFileTest, AnEmptyFileHasNoNodesSection) {
    const auto file = engine::load_graph_dsl(dir_.write("empty.dat", ""));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), "[nodes] section is required but missing.");
}

}  // namespace
