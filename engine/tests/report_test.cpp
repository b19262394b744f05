/*
 * Checks the text of the ranking report and the flow analysis, written into sinks that collect one
 * string or the list of texts as sent. Most graphs come from solved_by_hand, which sets nodes,
 * components and fit angles directly so exact values can be chosen; the demo graph is solved by
 * the engine. The tests fix column widths, number formats, row order under the sort options and
 * stretched ranges, and require identical output on one thread and on four. A memory failure while
 * rows are sent must reach the caller, and a NaN potential ends the report after its header.
 */
#include "engine/report.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/inconsistency_report.hpp"
#include "engine_testing/pinned_threads.hpp"
#include "my/string_sink.hpp"
#include "parallel.hpp"
#include "report_graphs.hpp"

namespace {

using engine::Component;
using engine::Graph;
using engine::GraphCosmeticsArgs;

const std::string kRule35 = "  -----------------------------------\n";

// Every report starts with this block, even one that then stops with an error.
std::string header(const std::string& name) {
    return "\n" + kRule35 + "  Project: " + name + "\n" + kRule35;
}

// One node's values as the report prints them: name, potential, weight.
struct NodeSpec {
    std::string name;
    double potential;
    double weight;
};

// A graph in the state a solve leaves it, with values chosen by hand.
Graph solved_by_hand(const std::vector<NodeSpec>& nodes, std::vector<Component> components,
                     std::map<std::size_t, double> angles) {
    Graph graph;
    graph.name = "Hand";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Each node's index is its position in `nodes`; the report prints it plus one.
        graph.nodes.push_back({nodes[i].name, i, nodes[i].potential, nodes[i].weight, 0.0});
    }
    // Only components of two or more nodes go into active, which is then sorted; single nodes are
    // the ones listed as isolated.
    for (const Component& component : components) {
        if (component.size() > 1) {
            graph.active.insert(graph.active.end(), component.begin(), component.end());
        }
    }
    std::sort(graph.active.begin(), graph.active.end());
    graph.components = std::move(components);
    // Angles are keyed by component position; a component without an entry gets no inc. line.
    graph.inc_angles = std::move(angles);
    return graph;
}

// Records an error from display_results as a test failure instead of stopping, and returns
// whatever reached the sink.
std::string ranking(const Graph& graph, const GraphCosmeticsArgs& options) {
    my::StringSink sink;
    const auto result = engine::display_results(graph, options, sink);
    EXPECT_TRUE(result) << result.error();
    return sink.text();
}

TEST(RankingReport, WholeRunOutputWithComponentsIsolatedNodeAndFlowAnalysis) {
    Graph graph = report_graphs::demo_graph();
    const engine::Solution solution = report_graphs::solve(graph);
    engine::FlowArgs args;
    args.flow_analysis = true;

    my::StringSink sink;
    ASSERT_TRUE(engine::display_results(graph, args.cosmetics, sink));
    ASSERT_TRUE(engine::display_flow_analysis(graph, args, sink, solution));

    // Components are numbered by position, so the isolated node's component 2 leaves a gap. Cycles
    // use the printed 1-based indices: 2-3-1-2 sums B→C 2, C→A −4 and A→B 1 to −1. A projection is
    // the potential difference along the arc, A→B: −1/3 − (−5/3) = 1.33. A weak violation pairs
    // ordinal-table rows whose flow difference is not negative while the projection difference is:
    // rows 1 and 3 give 2 − 1 = 1 against 1.33 − 1.67 = −0.33.
    const std::string expected =
        "\n"
        "  -----------------------------------\n"
        "  Project: Demo\n"
        "  -----------------------------------\n"
        "\n"
        "    List of izolated nodes:\n"
        "    ----------------------------\n"
        "     idx       node       status\n"
        "    ---- ---------- ------------\n"
        "       4        Iso     izolated\n"
        "\n"
        "    Component 1 (ranking)\n"
        "    ---------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n"
        "      1        A    -1.6667    0.1401\n"
        "      2        B    -0.3333    0.2405\n"
        "      3        C     2.0000    0.6194\n"
        "    inc. 7.24 (deg)\n"
        "\n"
        "    Component 3 (ranking)\n"
        "    ---------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n"
        "      5        D    -1.0000    0.2136\n"
        "      6        E     0.3333    0.3667\n"
        "      7        F     0.6667    0.4198\n"
        "    inc. 28.13 (deg)\n"
        "\n"
        "  ----------------------------\n"
        "    Inconsistency by cycles:\n"
        "  ----------------------------\n"
        "\n"
        "  Component 1\n"
        "  ------------\n"
        "                  cycle    sum\n"
        "  --------------------- ------\n"
        "                2-3-1-2     -1\n"
        "\n"
        "  Component 3\n"
        "  ------------\n"
        "                  cycle    sum\n"
        "  --------------------- ------\n"
        "                6-7-5-6      2\n"
        "\n"
        "\n"
        "  ----------------------------\n"
        "     Ordinal preference:\n"
        "  ----------------------------\n"
        "\n"
        "  Component 1\n"
        "  ------------\n"
        "       flow  projection   sign\n"
        "  ---------  ----------   ----\n"
        "       1.00        1.33      +\n"
        "       2.00        2.33      +\n"
        "       4.00        3.67      +\n"
        "\n"
        "  Component 3\n"
        "  ------------\n"
        "       flow  projection   sign\n"
        "  ---------  ----------   ----\n"
        "       2.00        1.33      +\n"
        "       1.00        0.33      +\n"
        "       1.00        1.67      +\n"
        "\n"
        "\n"
        "  ------------------------------------\n"
        "   Weak semantic preference violation:\n"
        "  ------------------------------------\n"
        "\n"
        "  Component 1\n"
        "  ------------\n"
        "\n"
        "   No weak semantic preference violence detected.\n"
        "\n"
        "\n"
        "  Component 3\n"
        "  ------------\n"
        "     i   j       f-diff       p-diff \n"
        "   --- ---      -------      -------\n"
        "     1   3       1.0000      -0.3333\n"
        "     2   3       0.0000      -1.3333\n";
    EXPECT_EQ(sink.text(), expected);

    // The program writes the same reports again into the results file.
    my::StringSink again;
    // Both reports are written again from the same graph and solution and must match, so neither
    // call alters what the other prints.
    ASSERT_TRUE(engine::display_results(graph, args.cosmetics, again));
    ASSERT_TRUE(engine::display_flow_analysis(graph, args, again, solution));
    EXPECT_EQ(again.text(), expected);
}

TEST(RankingReport, RowOrderFollowsTheSortOptionsAndKeepsTiesInIndexOrder) {
    const Graph graph = solved_by_hand(
        {{"n1", 0.5, 0.25}, {"n2", -1.0, 0.125}, {"n3", 0.5, 0.25}, {"n4", 2.0, 0.375}},
        {{0, 1, 2, 3}}, {{0, 30.0}});
    const std::string table =
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n";
    const std::string n1 = "      1       n1     0.5000    0.2500\n";
    const std::string n2 = "      2       n2    -1.0000    0.1250\n";
    const std::string n3 = "      3       n3     0.5000    0.2500\n";
    const std::string n4 = "      4       n4     2.0000    0.3750\n";
    const std::string angle = "    inc. 30 (deg)\n";
    struct Case {
        const char* name;
        bool sort_output;
        bool reverse_sort_output;
        std::string rows;
    };
    // sort_output alone sorts descending, reverse_sort_output alone ascending, and sort_output
    // wins when both are set; n1 and n3 tie at 0.5 and keep index order either way, so ascending
    // is not descending reversed.
    const Case cases[] = {
        {"index order", false, false, n1 + n2 + n3 + n4},
        {"descending", true, false, n4 + n1 + n3 + n2},
        {"ascending", false, true, n2 + n1 + n3 + n4},
        {"both: descending", true, true, n4 + n1 + n3 + n2},
    };
    for (const Case& c : cases) {
        GraphCosmeticsArgs options;
        options.sort_output = c.sort_output;
        options.reverse_sort_output = c.reverse_sort_output;
        EXPECT_EQ(ranking(graph, options), header("Hand") + table + c.rows + angle) << c.name;
    }
}

TEST(RankingReport, LongNamesNegativeZeroAndTheNumberOfALaterComponent) {
    // Names longer than their column widen the row instead of being cut; −0.00004 rounds to
    // −0.0000 with its sign; the isolated node is component 1, so the ranked one is numbered 2.
    const Graph graph = solved_by_hand({{"a_long_isolated_name", 0.0, 0.0},
                                        {"x", -0.00004, 0.25},
                                        {"a_very_long_name", 0.00004, 0.75}},
                                       {{0}, {1, 2}}, {});
    EXPECT_EQ(ranking(graph, {}), header("Hand") +
                                      "\n"
                                      "    List of izolated nodes:\n"
                                      "    ----------------------------\n"
                                      "     idx       node       status\n"
                                      "    ---- ---------- ------------\n"
                                      "       1 a_long_isolated_name     izolated\n"
                                      "\n"
                                      "    Component 2 (ranking)\n"
                                      "    ---------------------------------\n"
                                      "    idx     node  potential   weights\n"
                                      "    ---   ------  ---------   -------\n"
                                      "      2        x    -0.0000    0.2500\n"
                                      "      3 a_very_long_name     0.0000    0.7500\n");
}

TEST(RankingReport, PotentialsAreStretchedOntoTheRangeButSortedByTheirOwnValue) {
    const double third = 4.0 / 3.0;
    const Graph spread =
        solved_by_hand({{"a", -third, 0.2}, {"b", 0.0, 0.3}, {"c", third, 0.5}}, {{0, 1, 2}}, {});
    const Graph flat =
        solved_by_hand({{"a", 0.0, 0.5}, {"b", 0.0, 0.5}, {"c", 0.0, 0.0}}, {{0, 1}, {2}}, {});
    const std::string table =
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n";
    struct Case {
        const char* name;
        const Graph& graph;
        engine::Range xrange;
        bool sort_output;
        std::string body;
    };
    // Potentials are mapped linearly from their own minimum and maximum onto xrange: −4/3, 0 and
    // 4/3 onto 0..10 give 0, 5 and 10. On the reversed range the highest potential prints 0 yet
    // comes first in a descending sort, because sorting uses the unmapped values. Equal potentials
    // leave no span and print NaN.
    const Case cases[] = {
        {"onto 0..10",
         spread,
         {0.0, 10.0},
         false,
         table + "      1        a     0.0000    0.2000\n"
                 "      2        b     5.0000    0.3000\n"
                 "      3        c    10.0000    0.5000\n"},
        {"onto a reversed range, descending",
         spread,
         {10.0, 0.0},
         true,
         table + "      3        c     0.0000    0.5000\n"
                 "      2        b     5.0000    0.3000\n"
                 "      1        a    10.0000    0.2000\n"},
        {"all potentials equal",
         flat,
         {0.0, 10.0},
         false,
         "\n"
         "    List of izolated nodes:\n"
         "    ----------------------------\n"
         "     idx       node       status\n"
         "    ---- ---------- ------------\n"
         "       3          c     izolated\n"
         "\n"
         "    Component 1 (ranking)\n"
         "    ---------------------------------\n" +
             table +
             "      1        a        NaN    0.5000\n"
             "      2        b        NaN    0.5000\n"},
    };
    for (const Case& c : cases) {
        GraphCosmeticsArgs options;
        options.xrange = c.xrange;
        options.sort_output = c.sort_output;
        EXPECT_EQ(ranking(c.graph, options), header("Hand") + c.body) << c.name;
    }
}

// More rows than the report keeps at once, so that its texts are reused, written on one
// thread and on several; every row is checked against the report's column layout, the values
// being sixteenths that four decimals hold exactly.
TEST(RankingReport, AComponentOfManyRowsIsTheSameOnAnyNumberOfThreads) {
    // Potentials (i mod 40,000 − 20,000) / 16 reach −1250.0000, ten characters, so the width of 8
    // is a minimum, not a limit.
    constexpr std::size_t kRows = 300'000;
    std::vector<NodeSpec> nodes;
    Component component;
    std::string expected = header("Hand") +
                           "    idx     node  potential   weights\n"
                           "    ---   ------  ---------   -------\n";
    for (std::size_t i = 0; i < kRows; ++i) {
        const double potential = static_cast<double>(static_cast<int>(i % 40'000) - 20'000) / 16;
        const double weight = static_cast<double>(i % 16) / 16;
        nodes.push_back({fmt::format("n{}", i), potential, weight});
        component.push_back(i);
        expected += fmt::format("     {:>2} {:>8}   {:>8.4f}  {:>8.4f}\n", i + 1, nodes[i].name,
                                potential, weight);
    }
    expected += "    inc. 2.5 (deg)\n";
    const Graph graph = solved_by_hand(nodes, {component}, {{0, 2.5}});
    // Each pass holds a PinnedThreads of 1 or 4 for its scope; the text must match in both.
    for (const int threads : {1, 4}) {
        const engine::PinnedThreads pinned(threads);
        EXPECT_EQ(ranking(graph, {}), expected) << threads << " threads";
    }
}

// Components of one to four nodes, 20,000 of them, and one of 9,000 nodes among them (more
// than a chunk of rows), ranked by potential with many ties: the report is the same on one
// thread and on four, in its text and in the texts a window lists, each checked against the
// report's column layout and a stable sort of its own. Values are sixteenths and angles
// halves, which the report prints exactly.
TEST(RankingReport, ManySmallComponentsAndALargeOneAreTheSameOnAnyNumberOfThreads) {
    std::vector<NodeSpec> nodes;
    std::vector<Component> components;
    std::map<std::size_t, double> angles;
    for (std::size_t c = 0; c < 20'000; ++c) {
        // Sizes follow c mod 4 as 1, 2, 3, 4, so every fourth component is one isolated node,
        // except component 10,000 of 9,000 nodes; angles go to multi-node components with c mod 3
        // ≠ 0.
        const std::size_t size = c == 10'000 ? 9'000 : 1 + c % 4;
        Component& component = components.emplace_back();
        for (std::size_t k = 0; k < size; ++k) {
            const std::size_t i = nodes.size();
            // Potentials take only seven values, ((5i) mod 7) / 16 − 0.25, so ties are common.
            nodes.push_back({fmt::format("n{}", i), static_cast<double>((i * 5) % 7) / 16 - 0.25,
                             static_cast<double>(i % 16) / 16});
            component.push_back(i);
        }
        if (size > 1 && c % 3 != 0) angles[c] = static_cast<double>(c % 7) + 0.5;
    }
    // Each entry is one text as the report sends it, so some hold several lines and the header's
    // final newline is dropped; joined with newlines they give the whole report.
    std::vector<std::string> expected{
        header("Hand").substr(0, header("Hand").size() - 1),
        "\n    List of izolated nodes:\n    ----------------------------",
        "     idx       node       status", "    ---- ---------- ------------"};
    for (const Component& component : components) {
        if (component.size() == 1) {
            expected.push_back(fmt::format("     {:>3} {:>10} {:>12}", component[0] + 1,
                                           nodes[component[0]].name, "izolated"));
        }
    }
    for (std::size_t c = 0; c < components.size(); ++c) {
        if (components[c].size() == 1) continue;
        expected.push_back(
            fmt::format("\n    Component {} (ranking)\n    {}", c + 1, std::string(33, '-')));
        expected.push_back("    idx     node  potential   weights");
        expected.push_back("    ---   ------  ---------   -------");
        Component ranked = components[c];
        // A stable sort by descending potential is the order sort_output must produce, with ties
        // in index order.
        std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
            return nodes[a].potential > nodes[b].potential;
        });
        for (const std::size_t i : ranked) {
            expected.push_back(fmt::format("     {:>2} {:>8}   {:>8.4f}  {:>8.4f}", i + 1,
                                           nodes[i].name, nodes[i].potential, nodes[i].weight));
        }
        if (angles.count(c)) expected.push_back(fmt::format("    inc. {} (deg)", angles[c]));
    }
    std::string text;
    for (const std::string& line : expected) text += line + "\n";

    const Graph graph = solved_by_hand(nodes, components, angles);
    GraphCosmeticsArgs options;
    options.sort_output = true;
    for (const int threads : {1, 4}) {
        const engine::PinnedThreads pinned(threads);
        EXPECT_EQ(ranking(graph, options), text) << threads << " threads";
        my::VecSink listed;
        ASSERT_TRUE(engine::display_results(graph, options, listed));
        // The list sink must receive exactly these texts, so the split into texts is also the same
        // at any thread count.
        EXPECT_EQ(listed.lines, expected) << threads << " threads";
    }
}

// A sink whose memory runs out at its third batch of texts (the component's head, then
// chunks of rows).
class ExhaustedSink final : public my::OutputSink {
  public:
    // Plain texts are dropped; only batches sent through emit_texts are counted.
    void emit(std::string) override {}
    void emit_texts(std::string_view, std::span<const std::size_t>) override {
        // Counting before throwing records every batch attempted, the failing one included.
        if (++texts == 3) throw std::bad_alloc();
    }
    int texts = 0;
};

// The rows' threads stop and the failure reaches the caller, as on one thread, so that the
// run can say that memory ran out.
TEST(RankingReport, MemoryRunningOutWhileRowsAreSentReachesTheCaller) {
    std::vector<NodeSpec> nodes;
    Component component;
    for (std::size_t i = 0; i < 100'000; ++i) {
        // 100,000 equal rows give enough chunks that a third batch is reached at either thread
        // count.
        nodes.push_back({fmt::format("n{}", i), 0.5, 0.25});
        component.push_back(i);
    }
    const Graph graph = solved_by_hand(nodes, {component}, {});
    for (const int threads : {1, 4}) {
        const engine::PinnedThreads pinned(threads);
        ExhaustedSink sink;
        EXPECT_THROW((void)engine::display_results(graph, {}, sink), std::bad_alloc) << threads;
        // Exactly three batches on four threads too: after the failure no other thread sends
        // another chunk.
        EXPECT_EQ(sink.texts, 3) << threads << " threads";
    }
}

// The header is written before potentials are checked, so it is all the sink holds when the NaN is
// met.
TEST(RankingReport, NotANumberPotentialStopsAfterTheHeader) {
    const Graph graph = solved_by_hand(
        {{"a", std::numeric_limits<double>::quiet_NaN(), 0.5}, {"b", 1.0, 0.5}, {"c", 0.0, 0.0}},
        {{0, 1}, {2}}, {{0, 1.0}});
    my::StringSink sink;
    const auto result = engine::display_results(graph, {}, sink);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Can't operate with NaN values of potential");
    EXPECT_EQ(sink.text(), header("Hand"));
}

}  // namespace
