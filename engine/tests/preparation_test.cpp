/*
 * Checks how arcs are merged, oriented, log-transformed and scaled before solving, on tiny graphs
 * from make_graph, comparing arcs through ArcView, a flat copy of each arc's index, head, tail and
 * flow. In every expectation a node pair ends with the larger node index as head, and a reversed
 * arc's flow changes sign; a negative Sum or Average total is instead flipped to the other
 * orientation and made positive.
 */
#include "engine/preparation.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine_testing/graph_builders.hpp"

namespace engine {
namespace {

using testing::make_graph;

struct ArcView {
    std::size_t idx, head, tail;
    double flow;
    bool operator==(const ArcView&) const = default;
};

std::vector<ArcView> view(const Graph& graph) {
    std::vector<ArcView> arcs;
    for (const Arc& a : graph.arcs) arcs.push_back({a.idx, a.head, a.tail, a.flow});
    return arcs;
}

// With A→B 2 and B→A 3 oriented onto head B, Sum gives 2 − 3 = −1, which becomes head A with flow
// 1; Average halves that to 0.5; None keeps both arcs, the second reversed to −3.
TEST(AggregateArcs, MergesOppositeArcsByMode) {
    // A→B with 2 and B→A with 3; A has the smaller index.
    struct Case {
        my::Aggregation mode;
        std::vector<ArcView> expected;
    } cases[] = {
        {my::Aggregation::Sum, {{0, 0, 1, 1.0}}},
        {my::Aggregation::Average, {{0, 0, 1, 0.5}}},
        {my::Aggregation::None, {{0, 1, 0, 2.0}, {1, 1, 0, -3.0}}},
    };
    for (const Case& c : cases) {
        Graph graph = make_graph({"A", "B"}, {{0, 1, 2.0}, {1, 0, 3.0}});
        aggregate_arcs(graph, c.mode);
        EXPECT_EQ(view(graph), c.expected) << my::aggregation_name(c.mode);
    }
}

// A total of exactly zero is not flipped, so the pair keeps head B.
TEST(AggregateArcs, CancellingSumKeepsOrientedPair) {
    Graph graph = make_graph({"A", "B"}, {{0, 1, 2.0}, {1, 0, 2.0}});
    aggregate_arcs(graph, my::Aggregation::Sum);
    EXPECT_EQ(view(graph), (std::vector<ArcView>{{0, 1, 0, 0.0}}));
}

TEST(AggregateArcs, RenumbersInOrderOfFirstAppearance) {
    Graph graph = make_graph({"A", "B", "C"}, {{1, 2, 1.0}, {0, 1, 2.0}, {2, 1, 4.0}, {0, 2, 5.0}});
    // Shifting the old indices shows the result's indices are reassigned from zero; pair B–C
    // appears first, so it gets index 0, with 1 − 4 = −3 flipped to 3 on head B.
    for (Arc& arc : graph.arcs) arc.idx += 10;
    aggregate_arcs(graph, my::Aggregation::Sum);
    EXPECT_EQ(view(graph), (std::vector<ArcView>{{0, 1, 2, 3.0}, {1, 1, 0, 2.0}, {2, 2, 0, 5.0}}));
}

TEST(AggregateArcs, EmptyArcListStaysEmpty) {
    for (auto mode : {my::Aggregation::None, my::Aggregation::Sum, my::Aggregation::Average}) {
        Graph graph = make_graph({"A"}, {});
        aggregate_arcs(graph, mode);
        EXPECT_TRUE(graph.arcs.empty());
    }
}

// log2 8 = 3 and log2 0.5 = −1; the −1 stays on the arc with head C rather than being flipped.
TEST(PrepareGraphForSolver, TakesLogarithmBeforeOrienting) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 8.0}, {1, 2, 0.5}});
    GraphCosmetics cosmetics;
    cosmetics.base = 2.0;
    cosmetics.log_input = true;
    prepare_graph_for_solver(graph, cosmetics);
    EXPECT_EQ(view(graph), (std::vector<ArcView>{{0, 1, 0, 3.0}, {1, 2, 1, -1.0}}));
}

// The factor is the norm over the largest absolute flow: 10 / 4 = 2.5 in the first case and −2 / 4
// = −0.5 in the last; all-zero flows stay zero. Each arc gets its own pair of nodes so nothing
// merges.
TEST(PrepareGraphForSolver, ScalesToArcsNorm) {
    struct Case {
        std::vector<double> flows;
        double norm;
        std::vector<double> expected;
    } cases[] = {
        {{2.0, -4.0, 1.0}, 10.0, {5.0, -10.0, 2.5}},
        {{0.0, 0.0}, 10.0, {0.0, 0.0}},
        {{2.0, -4.0}, -2.0, {-1.0, 2.0}},
    };
    for (const Case& c : cases) {
        std::vector<testing::ArcSpec> specs;
        std::vector<std::string> names;
        for (std::size_t r = 0; r < c.flows.size(); ++r) {
            names.push_back(fmt::format("N{}", 2 * r));
            names.push_back(fmt::format("N{}", 2 * r + 1));
            specs.push_back({2 * r, 2 * r + 1, c.flows[r]});
        }
        Graph graph = make_graph(names, specs);
        GraphCosmetics cosmetics;
        cosmetics.arcs_norm = c.norm;
        prepare_graph_for_solver(graph, cosmetics);
        std::vector<double> flows;
        for (const Arc& arc : graph.arcs) flows.push_back(arc.flow);
        EXPECT_EQ(flows, c.expected);
    }
}

// The NaN flow is skipped when the largest magnitude is sought, stays NaN, and the factor applied
// is returned.
TEST(NormalizeByArcsNorm, SkipsNotANumberAndReportsFactor) {
    Graph graph =
        make_graph({"A", "B", "C", "D"}, {{0, 1, 2.0}, {1, 2, std::nan("")}, {2, 3, -4.0}});
    EXPECT_EQ(normalize_by_arcs_norm(graph, 10.0), 2.5);
    EXPECT_EQ(graph.arcs[0].flow, 5.0);
    EXPECT_TRUE(std::isnan(graph.arcs[1].flow));
    EXPECT_EQ(graph.arcs[2].flow, -10.0);
}

TEST(NormalizeByArcsNorm, GraphWithoutArcsIsLeftAlone) {
    Graph graph = make_graph({"A", "B"}, {});
    EXPECT_EQ(normalize_by_arcs_norm(graph, 10.0), std::nullopt);
    GraphCosmetics cosmetics;
    cosmetics.arcs_norm = 10.0;
    prepare_graph_for_solver(graph, cosmetics);
    EXPECT_TRUE(graph.arcs.empty());
}

}  // namespace
}  // namespace engine
