#include "engine/inconsistency_report.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "my/string_sink.hpp"
#include "report_graphs.hpp"

namespace {

using engine::FlowArgs;
using engine::Graph;
using engine::OrdinalInconsistency;
using engine::testing::make_graph;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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
const std::string kNoViolation = "\n   No weak semantic preference violence detected.\n\n";

FlowArgs with_flow_analysis() {
    FlowArgs args;
    args.flow_analysis = true;
    return args;
}

TEST(InconsistencyReport, WritesNothingWithoutFlowAnalysis) {
    Graph graph = report_graphs::demo_graph();
    const engine::Solution solution = report_graphs::solve(graph);
    my::StringSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, FlowArgs{}, sink, solution));
    EXPECT_EQ(sink.text(), "");
}

TEST(InconsistencyReport, ComponentHeadingsDependOnTheSection) {
    struct Case {
        const char* name;
        Graph graph;
        std::string text;
    };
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

TEST(InconsistencyReport, MissingTreeOrCycleSumStopsTheReport) {
    Graph graph = report_graphs::demo_graph();
    const std::string first_component =
        "\n"
        "  Component 1\n"
        "  ------------\n" +
        kCycleTable;

    engine::Solution no_tree = report_graphs::solve(graph);
    no_tree.trees.erase(2);
    my::StringSink sink;
    auto result = engine::display_flow_analysis(graph, with_flow_analysis(), sink, no_tree);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Get tree");
    EXPECT_EQ(sink.text(), kCyclesHeading + first_component +
                               "                2-3-1-2     -1\n"
                               "\n"
                               "  Component 3\n"
                               "  ------------\n");

    Graph same_graph = report_graphs::demo_graph();
    engine::Solution no_sum = report_graphs::solve(same_graph);
    no_sum.trees.at(0).chord_inconsistency.clear();
    my::StringSink stopped;
    result = engine::display_flow_analysis(same_graph, with_flow_analysis(), stopped, no_sum);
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
        EXPECT_TRUE(engine::display_inconsistency_by_cycles(solution.trees.at(0), sink));
        EXPECT_EQ(sink.text(), kCycleTable + c.row) << c.third_flow;
    }
}

TEST(InconsistencyReport, CycleRowsFollowTheChordOrder) {
    // A square A, B, C, D with both diagonals. The search from A takes A→C, A→D and A→B into
    // the tree; the chords B→C, C→D and B→D close their cycles through A.
    Graph graph =
        make_graph({"A", "B", "C", "D"},
                   {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {0, 3, 2}, {0, 2, 2}, {1, 3, 3}}, "S");
    const engine::Solution solution = report_graphs::solve(graph);
    my::StringSink sink;
    EXPECT_TRUE(engine::display_inconsistency_by_cycles(solution.trees.at(0), sink));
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

TEST(InconsistencyReport, TheNoneTextFollowsTheFinerSemanticTest) {
    // The flow difference vanishes at four decimals but not at ten, so only the table would
    // call the pair a violation: the report writes the "none" text.
    Graph graph = make_graph({"A", "B"}, {});
    graph.components = {{0, 1}};
    graph.active = {0, 1};
    engine::Solution solution;
    solution.trees[0] = engine::SpanningTree{};
    solution.fits[0] = OrdinalInconsistency{{1.00004, 1.0}, {1.0001, 1.0}};
    my::StringSink sink;
    EXPECT_TRUE(engine::display_flow_analysis(graph, with_flow_analysis(), sink, solution));
    EXPECT_EQ(sink.text(), kCyclesHeading + "  No inconsistent cycles detected.\n\n\n" +
                               kOrdinalHeading + kOrdinalTable +
                               "       1.00        1.00      +\n"
                               "       1.00        1.00      +\n"
                               "\n\n" +
                               kSemanticHeading + kNoViolation);
}

}  // namespace
