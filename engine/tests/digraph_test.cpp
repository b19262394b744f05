/*
 * Tests handle numbering and adjacency listing of DiGraph<int, double>. Nodes and edges get
 * handles counted from zero in the order they are added. for_each_out and for_each_in report each
 * edge together with the node at its other end. The helpers out_of and in_of collect the reported
 * edge handles and check that node against the stored edge. The expected orders show that edges
 * are listed most recently added first, and that this also holds for edges added after an earlier
 * listing.
 */
#include "engine/digraph.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Graph = DiGraph<int, double>;

// The edges listed for n; each listed with the node at its other end.
std::vector<Graph::Handle> out_of(const Graph& graph, Graph::Handle n) {
    std::vector<Graph::Handle> edges;
    // Every reported head is compared with the stored edge, so a listing that paired an edge with
    // the wrong node fails here.
    graph.for_each_out(n, [&](Graph::Handle e, Graph::Handle head) {
        EXPECT_EQ(head, graph.edge(e).head);
        edges.push_back(e);
    });
    return edges;
}

std::vector<Graph::Handle> in_of(const Graph& graph, Graph::Handle n) {
    std::vector<Graph::Handle> edges;
    graph.for_each_in(n, [&](Graph::Handle e, Graph::Handle tail) {
        EXPECT_EQ(tail, graph.edge(e).tail);
        edges.push_back(e);
    });
    return edges;
}

TEST(DiGraph, HandlesInInsertionOrderAndEdgesListedLastAddedFirst) {
    Graph graph;
    EXPECT_EQ(graph.add_node(10), 0u);
    EXPECT_EQ(graph.add_node(11), 1u);
    EXPECT_EQ(graph.add_node(12), 2u);
    EXPECT_EQ(graph.add_edge(0, 1, 1.0), 0u);
    EXPECT_EQ(graph.add_edge(0, 2, 2.0), 1u);
    EXPECT_EQ(graph.add_edge(2, 0, 3.0), 2u);
    // A second 0→1 edge is a parallel edge with its own handle 3, not merged with edge 0. Node 0's
    // outgoing list is therefore 3, 1, 0 and node 1's incoming list is 3, 0.
    EXPECT_EQ(graph.add_edge(0, 1, 4.0), 3u);
    EXPECT_EQ(out_of(graph, 0), (std::vector<Graph::Handle>{3, 1, 0}));
    EXPECT_EQ(in_of(graph, 0), (std::vector<Graph::Handle>{2}));
    EXPECT_EQ(in_of(graph, 1), (std::vector<Graph::Handle>{3, 0}));
    EXPECT_TRUE(out_of(graph, 1).empty());
    ASSERT_EQ(graph.edges().size(), 4u);
    EXPECT_EQ(graph.edges()[2].tail, 2u);
    EXPECT_EQ(graph.edges()[2].head, 0u);
    EXPECT_EQ(graph.edges()[2].payload, 3.0);
    EXPECT_EQ(graph.node(1), 11);
}

// The first listing runs before edge 1 exists; the second must still include it, ahead of edge 0.
TEST(DiGraph, EdgesAddedAfterAQueryAreListed) {
    Graph graph;
    graph.add_node(0);
    graph.add_node(1);
    graph.add_edge(0, 1, 1.0);
    EXPECT_EQ(out_of(graph, 0), (std::vector<Graph::Handle>{0}));
    graph.add_node(2);
    graph.add_edge(0, 2, 1.0);
    EXPECT_EQ(out_of(graph, 0), (std::vector<Graph::Handle>{1, 0}));
    EXPECT_EQ(in_of(graph, 2), (std::vector<Graph::Handle>{1}));
}

}  // namespace
}  // namespace engine
