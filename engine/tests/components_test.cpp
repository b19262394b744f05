/*
 * Checks set_connected_components, node_idx_to_component and restrict_to_components on graphs
 * built with make_graph. One large graph is solved once on a single pinned thread and once on
 * four. Components are expected in order of their lowest node, each listing its nodes in ascending
 * order. active is expected to hold, in ascending order, the nodes of components with two or more
 * nodes.
 */
#include "engine/components.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine_testing/graph_builders.hpp"
#include "engine_testing/pinned_threads.hpp"
#include "parallel.hpp"

namespace engine {
namespace {

using testing::make_graph;

// C has no arc, so it forms the component {2} and is left out of active. node_idx_to_component
// maps D and E to component 2.
TEST(ConnectedComponents, OrderMembershipAndActive) {
    Graph graph = make_graph({"A", "B", "C", "D", "E"}, {{0, 1, 1.0}, {4, 3, 2.0}});
    set_connected_components(graph);
    EXPECT_EQ(graph.components, (std::vector<Component>{{0, 1}, {2}, {3, 4}}));
    EXPECT_EQ(graph.active, (std::vector<std::size_t>{0, 1, 3, 4}));
    EXPECT_EQ(node_idx_to_component(graph), (std::vector<std::size_t>{0, 0, 1, 2, 2}));
}

// Arc direction does not matter: the arcs 1→3, 0→3 and 1→2 join all four nodes into one component.
TEST(ConnectedComponents, ReachesThroughArcsInEitherDirection) {
    Graph graph = make_graph({"A", "B", "C", "D"}, {{3, 1, 1.0}, {3, 0, 1.0}, {2, 1, 1.0}});
    set_connected_components(graph);
    EXPECT_EQ(graph.components, (std::vector<Component>{{0, 1, 2, 3}}));
    EXPECT_EQ(graph.active, (std::vector<std::size_t>{0, 1, 2, 3}));
}

// Interleaved components, node v in component v mod 7, each a path whose arcs come in a
// shuffled order, then three single nodes: the components found on one thread and on
// several are the ones the graph was built from, numbered by their lowest node.
TEST(ConnectedComponents, TheSameComponentsOnAnyNumberOfThreads) {
    // Each arc joins v−7 to v, so each class of nodes mod 7 forms a path of 3,000 nodes. The fixed
    // seed makes the shuffled arc order unrelated to node order but the same on every run.
    constexpr std::size_t kJoined = 21'000, kClasses = 7, kSingles = 3;
    std::vector<std::string> names(kJoined + kSingles);
    std::vector<testing::ArcSpec> arcs;
    for (std::size_t v = kClasses; v < kJoined; ++v) arcs.push_back({v - kClasses, v, 1.0});
    std::shuffle(arcs.begin(), arcs.end(), std::mt19937_64(5));
    std::vector<Component> expected(kClasses);
    for (std::size_t v = 0; v < kJoined; ++v) expected[v % kClasses].push_back(v);
    for (std::size_t v = kJoined; v < kJoined + kSingles; ++v) expected.push_back({v});
    // active is 0 .. 20,999; the three single nodes at the end are not in it.
    std::vector<std::size_t> active(kJoined);
    std::iota(active.begin(), active.end(), std::size_t{0});
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // The pin lasts for one pass of the loop, so that pass's components are found on exactly
        // that many threads.
        const PinnedThreads pinned(threads);
        Graph graph = make_graph(names, arcs);
        set_connected_components(graph);
        EXPECT_EQ(graph.components, expected);
        EXPECT_EQ(graph.active, active);
    }
}

// With no arcs every node is a single, so active is empty.
TEST(ConnectedComponents, GraphWithoutArcsHasOnlySingleNodes) {
    Graph graph = make_graph({"A", "B", "C"}, {});
    set_connected_components(graph);
    EXPECT_EQ(graph.components, (std::vector<Component>{{0}, {1}, {2}}));
    EXPECT_TRUE(graph.active.empty());
}

// C is alone, so only {A, B} and {D, E} get graphs, numbered 0 and 2 after their component. Each
// graph keeps its nodes' idx and its arcs' original indices (0 and 2) and heads (4 and 3), and
// takes the name "P". Its components and active are left empty.
TEST(RestrictToComponents, OneGraphPerComponentOfTwoOrMoreKeepingIdxAndArcIndex) {
    Graph graph = make_graph({"A", "B", "C", "D", "E"}, {{3, 4, 2.0}, {0, 1, 1.0}, {4, 3, 1.0}});
    set_connected_components(graph);
    const std::vector<ComponentGraph> subs = restrict_to_components(graph);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].number, 0u);
    EXPECT_EQ(subs[1].number, 2u);
    const Graph& sub = subs[1].graph;
    EXPECT_EQ(sub.name, "P");
    ASSERT_EQ(sub.nodes.size(), 2u);
    EXPECT_EQ(sub.nodes[0].name, "D");
    EXPECT_EQ(sub.nodes[0].idx, 3u);
    EXPECT_EQ(sub.nodes[1].idx, 4u);
    ASSERT_EQ(sub.arcs.size(), 2u);
    EXPECT_EQ(sub.arcs[0].idx, 0u);
    EXPECT_EQ(sub.arcs[0].head, 4u);
    EXPECT_EQ(sub.arcs[1].idx, 2u);
    EXPECT_EQ(sub.arcs[1].head, 3u);
    ASSERT_EQ(subs[0].graph.arcs.size(), 1u);
    EXPECT_EQ(subs[0].graph.arcs[0].idx, 1u);
    EXPECT_TRUE(sub.components.empty());
    EXPECT_TRUE(sub.active.empty());
}

}  // namespace
}  // namespace engine
