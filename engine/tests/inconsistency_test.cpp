/*
 * Tests the split of a subgraph's arcs into spanning-tree edges and chords, each chord's cycle
 * inconsistency, the closed cycle it makes, tree paths, and the ordinal preference check.
 * set_spanning_tree fills the tree fields and leaves the chord fields empty, and set_inconsistency
 * must run on that tree afterwards to fill them.
 */
#include "engine/inconsistency.hpp"

#include <gtest/gtest.h>

#include <random>

#include "engine_testing/graph_builders.hpp"

namespace engine {
namespace {

using testing::make_graph;

TEST(SpanningTree, TriangleTreeChordAndCycle) {
    // Edges 0: A→B 1, 1: B→C 1, 2: A→C 3; the root's last-added edge is searched first.
    const Graph sub = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    SpanningTree tree = set_spanning_tree(sub);
    // Both arcs out of A are tree edges, so B→C is left as the only chord.
    EXPECT_EQ(tree.tree_edges, (std::pmr::vector<SpanningTree::Handle>{0, 2}));
    EXPECT_EQ(tree.tree_idxs, (std::pmr::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(tree.chord_edges.empty());
    set_inconsistency(tree);
    EXPECT_EQ(tree.chord_edges, (std::pmr::vector<SpanningTree::Handle>{1}));
    EXPECT_EQ(tree.chords_idxs, (std::pmr::vector<std::size_t>{1}));
    // The chord's flow 1 plus the tree path's -2 traced below gives -1.
    EXPECT_EQ(tree.chord_inconsistency, (std::pmr::vector<double>{-1.0}));
    // The cycle of chord 0 starts and ends at the same node, here B.
    EXPECT_EQ(tree.cycle(0), (std::vector<std::size_t>{1, 2, 0, 1}));
    const my::TreePath path = my::path_in_tree(tree.parents, 2, 1);
    EXPECT_EQ(path.nodes, (std::vector<std::uint32_t>{2, 0, 1}));
    // Walking C→A crosses A→C against its direction, so it adds -3, and A→B is walked along it, so
    // it adds +1, giving -2.
    EXPECT_EQ(path.sum, -2.0);
}

TEST(SpanningTree, TreeComponentHasNoChords) {
    // Three arcs joining four nodes already form a tree, so set_inconsistency finds nothing to
    // fill.
    const Graph sub = make_graph({"A", "B", "C", "D"}, {{0, 1, 1.0}, {2, 1, 1.0}, {3, 2, 4.0}});
    SpanningTree tree = set_spanning_tree(sub);
    set_inconsistency(tree);
    EXPECT_EQ(tree.tree_edges.size(), 3u);
    EXPECT_TRUE(tree.chord_edges.empty());
    EXPECT_TRUE(tree.chords_idxs.empty());
    EXPECT_TRUE(tree.chord_inconsistency.empty());
}

TEST(SpanningTree, LastAddedParallelArcIsTheTreeEdge) {
    // Swapping the node order changes which node is the root but must not change which arc becomes
    // the tree edge.
    for (bool y_first : {false, true}) {
        // X→Y with 2 then 3; the root is whichever node comes first.
        const Graph sub = y_first ? make_graph({"Y", "X"}, {{1, 0, 2.0}, {1, 0, 3.0}})
                                  : make_graph({"X", "Y"}, {{0, 1, 2.0}, {0, 1, 3.0}});
        SpanningTree tree = set_spanning_tree(sub);
        set_inconsistency(tree);
        EXPECT_EQ(tree.tree_idxs, (std::pmr::vector<std::size_t>{1}));
        EXPECT_EQ(tree.chords_idxs, (std::pmr::vector<std::size_t>{0}));
        // The chord's 2 less the tree arc's 3 gives -1.
        EXPECT_EQ(tree.chord_inconsistency, (std::pmr::vector<double>{-1.0}));
        const std::size_t x = y_first ? 1 : 0, y = y_first ? 0 : 1;
        // The cycle starts at X whichever node is the root.
        EXPECT_EQ(tree.cycle(0), (std::vector<std::size_t>{x, y, x}));
    }
}

TEST(SpanningTree, SubGraphNodesKeepTheirGlobalIndex) {
    Graph sub = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 2.0}, {0, 2, 4.0}});
    // Node numbers become 10, 12 and 14 so that the test shows the tree reporting global numbers
    // rather than positions.
    for (std::size_t k = 0; k < 3; ++k) sub.nodes[k].idx = 10 + 2 * k;
    for (Arc& arc : sub.arcs) arc.head = 10 + 2 * arc.head, arc.tail = 10 + 2 * arc.tail;
    SpanningTree tree = set_spanning_tree(sub);
    set_inconsistency(tree);
    EXPECT_EQ(tree.node_idxs, (std::pmr::vector<std::size_t>{10, 12, 14}));
    EXPECT_EQ(tree.cycle(0), (std::vector<std::size_t>{12, 14, 10, 12}));
    // The chord B→C 2 plus the path C→A (-4) and A→B (+1) gives -1, the same as with local
    // numbers.
    EXPECT_EQ(tree.chord_inconsistency, (std::pmr::vector<double>{-1.0}));
}

TEST(SpanningTree, ChordSumsEqualTheWalkAroundEachCycle) {
    std::mt19937 random(3);
    std::uniform_int_distribution<std::size_t> node(0, 59);
    std::uniform_int_distribution<int> flow(-9, 9);
    std::vector<testing::ArcSpec> arcs;
    // The chain 0→1→…→59 keeps the graph connected, and integer flows make every sum exact, so
    // EXPECT_EQ can compare doubles.
    for (std::size_t v = 1; v < 60; ++v) arcs.push_back({v - 1, v, double(flow(random))});
    for (int k = 0; k < 200; ++k) {
        const std::size_t a = node(random), b = node(random);
        // Self-loops are skipped, so fewer than 200 extra arcs may be added.
        if (a != b) arcs.push_back({a, b, double(flow(random))});
    }
    std::vector<std::string> names(60, "n");
    SpanningTree tree = set_spanning_tree(make_graph(names, arcs));
    set_inconsistency(tree);
    ASSERT_FALSE(tree.chord_edges.empty());
    for (std::size_t k = 0; k < tree.chord_edges.size(); ++k) {
        const auto& edge = tree.graph.edge(tree.chord_edges[k]);
        const my::TreePath path = my::path_in_tree(tree.parents, edge.head, edge.tail);
        // Each inconsistency is the chord's flow plus the tree path from its head to its tail.
        EXPECT_EQ(tree.chord_inconsistency[k], edge.payload + path.sum);
        EXPECT_EQ(tree.cycle(k).front(), tree.cycle(k).back());
    }
}

TEST(PathInTree, FromANodeToItself) {
    const Graph sub = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}});
    const SpanningTree tree = set_spanning_tree(sub);
    // A path from a node to itself is that node alone, with a sum of 0.
    const my::TreePath path = my::path_in_tree(tree.parents, 2, 2);
    EXPECT_EQ(path.nodes, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(path.sum, 0.0);
}

TEST(SemanticPreference, ViolationTable) {
    struct Case {
        std::pmr::vector<double> flows, projections;
        bool violation;
    } cases[] = {
        {{2, 1}, {1, 2}, true},
        {{1, 1}, {1.00000000001, 1}, false},
        {{2, 2}, {1.5, 1.2}, true},
        {{2, 1, 0}, {2, 1, 0}, false},
        {{3}, {-3}, false},
        {{1, std::nan("")}, {1, 1}, false},
        {{1, std::nan("")}, {1, 2}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            (OrdinalInconsistency{c.flows, c.projections}.has_semantic_preference_violation()),
            c.violation);
    }
}

}  // namespace
}  // namespace engine
