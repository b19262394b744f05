/*
 * Tests the text that the flow analysis writes to an output sink. The text has three sections: a
 * cycles section per component, built from each spanning tree's chord inconsistencies; an ordinal
 * table of fitted flows against projections; and a weak semantic table of violating pairs. Graphs
 * come from the report_graphs helpers and are solved. Some tests copy a solution's trees and fits
 * into Entries, change them and rebuild the solution, so that the report meets missing or chosen
 * data. Expected text is assembled from the heading and table constants below. Two tests use
 * PiecesSink to check that large sections reach the sink in pieces.
 */
#include "engine/inconsistency_report.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "my/string_sink.hpp"
#include "report_graphs.hpp"

namespace {

using engine::FlowArgs;
using engine::Graph;
using engine::OrdinalInconsistency;
using engine::testing::make_graph;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The report's output must match these constants byte for byte, including leading spaces and
// newlines.
const std::string kCyclesHeading =
    "\n"
    "  ----------------------------\n"
    "    Inconsistency by cycles:\n"
    "  ----------------------------\n";
const std::string kOrdinalHeading =
    "  ----------------------------\n"
    "     Ordinal preference:\n"
    "  ----------------------------\n";
const std::string kSemanticHeading =
    "  ------------------------------------\n"
    "   Weak semantic preference violation:\n"
    "  ------------------------------------\n";
const std::string kCycleTable =
    "                  cycle    sum\n"
    "  --------------------- ------\n";
const std::string kOrdinalTable =
    "       flow  projection   sign\n"
    "  ---------  ----------   ----\n";
const std::string kSemanticTable =
    "     i   j       f-diff       p-diff \n"
    "   --- ---      -------      -------\n";
// Written after the semantic heading when no pair is reported. It is compared exactly as spelled.
const std::string kNoViolation = "\n   No weak semantic preference violence detected.\n\n";

// A solution's trees and fit data copied out, to be changed and made into a solution again.
struct Entries {
    std::map<std::size_t, engine::SpanningTree> trees;
    std::map<std::size_t, OrdinalInconsistency> fits;

    // Moves both maps into the new Solution, so an Entries yields one solution.
    engine::Solution solution() { return {std::move(trees), std::move(fits)}; }
};

// Copies the trees and fits, keyed by component index, so a test can erase or clear entries before
// rebuilding.
Entries entries_of(const engine::Solution& solution) {
    return {{solution.trees().begin(), solution.trees().end()},
            {solution.fits().begin(), solution.fits().end()}};
}

FlowArgs with_flow_analysis() {
    FlowArgs args;
    args.flow_analysis = true;
    return args;
}

// Without flow_analysis the call still returns success and the sink stays empty.
TEST(InconsistencyReport, WritesNothingWithoutFlowAnalysis) {
    Graph graph = report_graphs::demo_graph();
    const engine::Solution solution = report_graphs::solve(graph);
    my::StringSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, FlowArgs{}, sink, solution));
    EXPECT_EQ(sink.text(), "");
}

// Several components give each cycle section a "Component n" heading, numbered from 1 by component
// position. Isolated-node components are counted in that numbering but write nothing. A single
// component gets no heading.
TEST(InconsistencyReport, ComponentHeadingsDependOnTheSection) {
    struct Case {
        const char* name;
        Graph graph;
        std::string text;
    };
    // One arc of flow 3, fitted exactly, gives flow 3.00, projection 3.00 and the sign +.
    const std::string tree_rows = kOrdinalTable + "       3.00        3.00      +\n";
    Case cases[] = {
        {"every node isolated", make_graph({"A", "B"}, {}),
         kCyclesHeading + "\n\n" + kOrdinalHeading + "\n\n" + kSemanticHeading},
        {"a tree, then an isolated node", make_graph({"A", "B", "C"}, {{0, 1, 3}}),
         kCyclesHeading +
             "\n"
             "  Component 1\n"
             "  ------------\n"
             "  No inconsistent cycles detected.\n"
             "\n\n" +
             kOrdinalHeading + tree_rows + "\n\n" + kSemanticHeading + kNoViolation},
        {"an isolated node, then a tree", make_graph({"A", "B", "C"}, {{1, 2, 3}}),
         kCyclesHeading +
             "\n"
             "  Component 2\n"
             "  ------------\n"
             "  No inconsistent cycles detected.\n"
             "\n\n" +
             kOrdinalHeading + tree_rows + "\n\n" + kSemanticHeading + kNoViolation},
        {"one component", make_graph({"A", "B"}, {{0, 1, 3}}),
         kCyclesHeading + "  No inconsistent cycles detected.\n\n\n" + kOrdinalHeading + tree_rows +
             "\n\n" + kSemanticHeading + kNoViolation},
    };
    for (Case& c : cases) {
        const engine::Solution solution = report_graphs::solve(c.graph);
        my::StringSink sink;
        EXPECT_TRUE(engine::display_flow_analysis(c.graph, with_flow_analysis(), sink, solution));
        EXPECT_EQ(sink.text(), c.text) << c.name;
    }
}

// Tree key 2 belongs to the heading "Component 3", since keys start at 0 and headings at 1. The
// report stops with "Get tree" after writing that heading, and the text written so far stays in
// the sink.
TEST(InconsistencyReport, MissingTreeOrCycleSumStopsTheReport) {
    Graph graph = report_graphs::demo_graph();
    const std::string first_component =
        "\n"
        "  Component 1\n"
        "  ------------\n" +
        kCycleTable;

    Entries no_tree = entries_of(report_graphs::solve(graph));
    no_tree.trees.erase(2);
    my::StringSink sink;
    auto result =
        engine::display_flow_analysis(graph, with_flow_analysis(), sink, no_tree.solution());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Get tree");
    EXPECT_EQ(sink.text(), kCyclesHeading + first_component +
                               "                2-3-1-2     -1\n"
                               "\n"
                               "  Component 3\n"
                               "  ------------\n");

    Graph same_graph = report_graphs::demo_graph();
    Entries no_sum = entries_of(report_graphs::solve(same_graph));
    // With component 0's chord sums cleared, the report stops right after that component's table
    // header, and the error names the field.
    no_sum.trees.at(0).chord_inconsistency.clear();
    my::StringSink stopped;
    result =
        engine::display_flow_analysis(same_graph, with_flow_analysis(), stopped, no_sum.solution());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Getting inc of 'chord_inconsistency'");
    EXPECT_EQ(stopped.text(), kCyclesHeading + first_component);
}

TEST(InconsistencyReport, CycleSumsAreRoundedToTwoDecimalsInPlainForm) {
    // Triangles A→B 1, B→C 1, A→C x: the chord B→C closes B, C, A, B with sum 2 − x.
    struct Case {
        double third_flow;
        std::string row;
    };
    const Case cases[] = {
        {1.5, "                2-3-1-2    0.5\n"},
        {0.0, "                2-3-1-2      2\n"},
        {2.004, "                2-3-1-2     -0\n"},
        {1.0 / 3.0, "                2-3-1-2   1.67\n"},
    };
    for (const Case& c : cases) {
        Graph graph =
            make_graph({"A", "B", "C"}, {{0, 1, 1}, {1, 2, 1}, {0, 2, c.third_flow}}, "T");
        const engine::Solution solution = report_graphs::solve(graph);
        my::StringSink sink;
        EXPECT_TRUE(engine::display_inconsistency_by_cycles(solution.trees().at(0), sink));
        EXPECT_EQ(sink.text(), kCycleTable + c.row) << c.third_flow;
    }
}

// Rows keep chord order rather than sum order. B→C gives 1 − 2 + 1 = 0, C→D gives 1 − 2 + 2 = 1,
// and B→D gives 3 − 2 + 1 = 2.
TEST(InconsistencyReport, CycleRowsFollowTheChordOrder) {
    // A square A, B, C, D with both diagonals. The search from A takes A→C, A→D and A→B into
    // the tree; the chords B→C, C→D and B→D close their cycles through A.
    Graph graph =
        make_graph({"A", "B", "C", "D"},
                   {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {0, 3, 2}, {0, 2, 2}, {1, 3, 3}}, "S");
    const engine::Solution solution = report_graphs::solve(graph);
    my::StringSink sink;
    EXPECT_TRUE(engine::display_inconsistency_by_cycles(solution.trees().at(0), sink));
    EXPECT_EQ(sink.text(), kCycleTable +
                               "                2-3-1-2      0\n"
                               "                3-4-1-3      1\n"
                               "                2-4-1-2      2\n");
}

TEST(InconsistencyReport, OrdinalSignMarksUseTheRoundedValues) {
    const OrdinalInconsistency fit{{-1.0, 0.0, 2.5, kNaN, -0.001, -3.0},
                                   {0.004, 0.3, -0.5, 1.0, 0.002, -2.999}};
    my::StringSink sink;
    engine::ordinal_preference(fit, sink);
    EXPECT_EQ(sink.text(), kOrdinalTable +
                               "      -1.00        0.00      -\n"
                               "       0.00        0.30      +\n"
                               "       2.50       -0.50      -\n"
                               "        NaN        1.00      -\n"
                               "      -0.00        0.00      +\n"
                               "      -3.00       -3.00      +\n");
}

// Pairs i < j are one-based, with f-diff = f_i − f_j and p-diff = p_i − p_j, both at four
// decimals. Tied flows with different projections make a row, and so do opposite signs. In the
// third case, pair 2, 3 has f-diff −1 and p-diff 0 and is not listed.
TEST(InconsistencyReport, WeakSemanticRowsUseDifferencesRoundedToFourDecimals) {
    struct Case {
        const char* name;
        OrdinalInconsistency fit;
        std::string rows;
    };
    const Case cases[] = {
        {"equal flows, different projections",
         {{2, 2}, {1.5, 1.2}},
         "     1   2       0.0000       0.3000\n"},
        {"equal flows, equal projections", {{2, 2}, {1.5, 1.5}}, ""},
        {"opposite signs",
         {{3, 1, 2}, {1, 2, 2}},
         "     1   2       2.0000      -1.0000\n"
         "     1   3       1.0000      -1.0000\n"},
        {"differences vanishing at four decimals", {{1.0, 1.00001}, {1.0, 0.99999}}, ""},
        {"projection not a number", {{1, 1}, {kNaN, 1}}, "     1   2       0.0000          NaN\n"},
        {"flow not a number, projections equal", {{kNaN, 1}, {1, 1}}, ""},
    };
    for (const Case& c : cases) {
        my::StringSink sink;
        engine::semantic_preference(c.fit, sink);
        EXPECT_EQ(sink.text(), kSemanticTable + c.rows) << c.name;
    }
}

// Here the flow difference is 0.00004, which shows as 0.0000 at four decimals, while the
// projection difference is 0.0001.
TEST(InconsistencyReport, TheNoneTextFollowsTheFinerSemanticTest) {
    // The flow difference vanishes at four decimals but not at ten, so only the table would
    // call the pair a violation: the report writes the "none" text.
    Graph graph = make_graph({"A", "B"}, {});
    graph.components = {{0, 1}};
    graph.active = {0, 1};
    const engine::Solution solution({{0, engine::SpanningTree{}}},
                                    {{0, OrdinalInconsistency{{1.00004, 1.0}, {1.0001, 1.0}}}});
    my::StringSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, with_flow_analysis(), sink, solution));
    EXPECT_EQ(sink.text(), kCyclesHeading + "  No inconsistent cycles detected.\n\n\n" +
                               kOrdinalHeading + kOrdinalTable +
                               "       1.00        1.00      +\n"
                               "       1.00        1.00      +\n"
                               "\n\n" +
                               kSemanticHeading + kNoViolation);
}

// Keeps what it receives, and the size of the largest text received at once.
class PiecesSink final : public my::OutputSink {
  public:
    // Counts the newline that emit appends, so a line's size is comparable with a block of texts.
    void emit(std::string line) override {
        largest = std::max(largest, line.size() + 1);
        text.append(line).push_back('\n');
    }
    // Records each block's whole size, since the breaks are ignored.
    void emit_texts(std::string_view texts, std::span<const std::size_t> /*breaks*/) override {
        largest = std::max(largest, texts.size());
        text.append(texts);
    }

    std::string text;
    std::size_t largest = 0;
};

// The weak semantic table grows with the square of a component's arcs: 999 arcs whose
// fitted flows all reverse the order of their flows make 498,501 rows, 18 MB. They reach
// the sink as they are written, in texts of about a megabyte, and make the whole report.
TEST(InconsistencyReport, ALargeSemanticTableReachesTheSinkAsItIsWritten) {
    // Projections are the negated flows, so each pair i < j has f-diff −(j − i) and p-diff j − i.
    // All 999 · 998 / 2 = 498,501 pairs have opposite signs. The expected rows use the report's
    // field widths.
    constexpr std::size_t kArcs = 999;
    Graph graph = make_graph({"A", "B"}, {});
    graph.components = {{0, 1}};
    graph.active = {0, 1};
    Entries entries;
    entries.trees[0] = engine::SpanningTree{};
    OrdinalInconsistency& fit = entries.fits[0];
    std::string ordinal_rows;
    std::string semantic_rows;
    for (std::size_t i = 1; i <= kArcs; ++i) {
        const auto flow = static_cast<double>(i);
        fit.flows.push_back(flow);
        fit.projections.push_back(-flow);
        ordinal_rows += fmt::format("    {:>7.2f} {:>11.2f}  {:>5}\n", flow, -flow, "-");
        for (std::size_t j = i + 1; j <= kArcs; ++j) {
            const auto difference = static_cast<double>(j - i);
            semantic_rows +=
                fmt::format("   {:>3} {:>3} {:>12.4f} {:>12.4f}\n", i, j, -difference, difference);
        }
    }
    const engine::Solution solution = entries.solution();
    PiecesSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, with_flow_analysis(), sink, solution));
    // 2 << 20 is 2 MiB, the bound on any single piece.
    EXPECT_LT(sink.largest, std::size_t{2} << 20);
    // 37 is the size of "  No inconsistent cycles detected.\n\n\n", and 2 is the "\n\n" after the
    // ordinal rows. The size is asserted first, and the text is compared with ==, so a failure
    // does not print 18 MB of strings.
    ASSERT_EQ(sink.text.size(), kCyclesHeading.size() + 37 + kOrdinalHeading.size() +
                                    kOrdinalTable.size() + ordinal_rows.size() + 2 +
                                    kSemanticHeading.size() + kSemanticTable.size() +
                                    semantic_rows.size());
    EXPECT_TRUE(sink.text == kCyclesHeading + "  No inconsistent cycles detected.\n\n\n" +
                                 kOrdinalHeading + kOrdinalTable + ordinal_rows + "\n\n" +
                                 kSemanticHeading + kSemanticTable + semantic_rows);
}

// A component of 3,000 nodes on a path, with 2,500 chords from its first nodes to its last:
// its cycles, up to thousands of nodes long, make over 10 MB. They reach the sink as they are
// written, in texts of about a megabyte, as the table of the tree alone has them.
TEST(InconsistencyReport, LongCyclesReachTheSinkAsTheyAreWritten) {
    // The path 0→1→…→2999 carries flow 1 on each arc. The chord from node v to node 2999 carries
    // 2999 − v.
    constexpr std::size_t kNodes = 3'000;
    constexpr std::size_t kChords = 2'500;
    std::vector<std::string> names;
    std::vector<engine::testing::ArcSpec> arcs;
    for (std::size_t v = 0; v < kNodes; ++v) names.push_back(std::to_string(v));
    for (std::size_t v = 0; v + 1 < kNodes; ++v) arcs.push_back({v, v + 1, 1.0});
    for (std::size_t v = 0; v < kChords; ++v) {
        arcs.push_back({v, kNodes - 1, static_cast<double>(kNodes - 1 - v)});
    }
    Graph graph = make_graph(names, arcs);
    const engine::Solution solution = report_graphs::solve(graph);
    my::StringSink tree_alone;
    ASSERT_TRUE(engine::display_inconsistency_by_cycles(solution.trees().at(0), tree_alone));
    // 10 << 20 is 10 MiB, which makes sure the table is far larger than one piece.
    ASSERT_GT(tree_alone.text().size(), std::size_t{10} << 20);
    PiecesSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, with_flow_analysis(), sink, solution));
    EXPECT_LT(sink.largest, std::size_t{2} << 20);
    // Only the prefix is compared: the tree's standalone table, framed by the cycles heading and
    // two newlines, then the ordinal heading.
    const std::string cycles = kCyclesHeading + tree_alone.text() + "\n\n";
    ASSERT_GE(sink.text.size(), cycles.size());
    EXPECT_TRUE(sink.text.compare(0, cycles.size(), cycles) == 0);
    EXPECT_EQ(sink.text.compare(cycles.size(), kOrdinalHeading.size(), kOrdinalHeading), 0);
}

}  // namespace
