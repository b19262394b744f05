#include "component_arcs.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/components.hpp"
#include "engine_testing/graph_builders.hpp"

namespace engine {
namespace {

using testing::make_graph;

// An arc as the solve takes it, written as head, tail, flow for comparison.
struct Expected {
    std::uint32_t head;
    std::uint32_t tail;
    double flow;
};

void expect_arcs(std::span<const LocalArc> arcs, const std::vector<Expected>& expected) {
    ASSERT_EQ(arcs.size(), expected.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(arcs[k].head, expected[k].head);
        EXPECT_EQ(arcs[k].tail, expected[k].tail);
        EXPECT_EQ(arcs[k].flow, expected[k].flow);
    }
}

using Idxs = std::vector<std::size_t>;

Idxs idxs(std::span<const std::size_t> kept) { return Idxs(kept.begin(), kept.end()); }

// Components {0, 2, 5}, {1, 3} and {4} interleaved in the node list: each end is numbered by
// its rank in its component, an arc of negative flow is turned round, and each component's
// arcs keep the graph's order, each beside its index when those are kept.
TEST(ComponentArcs, EachComponentsArcsTurnedAndNumberedByRank) {
    Graph graph = make_graph({"A", "B", "C", "D", "E", "F"},
                             {{0, 2, 1.5}, {3, 1, -2.0}, {5, 2, -0.5}, {3, 1, 4.0}, {0, 5, 0.0}});
    set_connected_components(graph);
    ASSERT_EQ(graph.components, (std::vector<Component>{{0, 2, 5}, {1, 3}, {4}}));
    for (const auto kept : {ComponentArcs::ArcIdxs::dropped, ComponentArcs::ArcIdxs::kept}) {
        const auto arcs = ComponentArcs::gather(graph, kept);
        ASSERT_TRUE(arcs);
        expect_arcs(arcs->of(0), {{1, 0, 1.5}, {2, 1, 0.5}, {2, 0, 0.0}});
        expect_arcs(arcs->of(1), {{1, 0, 2.0}, {0, 1, 4.0}});
        expect_arcs(arcs->of(2), {});
        if (kept == ComponentArcs::ArcIdxs::dropped) {
            EXPECT_TRUE(arcs->idxs_of(0).empty());
        } else {
            EXPECT_EQ(idxs(arcs->idxs_of(0)), (Idxs{0, 2, 4}));
            EXPECT_EQ(idxs(arcs->idxs_of(1)), (Idxs{1, 3}));
            EXPECT_EQ(idxs(arcs->idxs_of(2)), Idxs{});
        }
    }
}

// A component of every node keeps every end's position and the arcs' order.
TEST(ComponentArcs, OneComponentOfEveryNodeKeepsPositions) {
    Graph graph = make_graph({"A", "B", "C"}, {{2, 0, 1.0}, {1, 2, -3.0}, {0, 1, 2.0}});
    set_connected_components(graph);
    const auto arcs = ComponentArcs::gather(graph, ComponentArcs::ArcIdxs::kept);
    ASSERT_TRUE(arcs);
    expect_arcs(arcs->of(0), {{0, 2, 1.0}, {1, 2, 3.0}, {1, 0, 2.0}});
    EXPECT_EQ(idxs(arcs->idxs_of(0)), (Idxs{0, 1, 2}));
}

// Components set by hand that an arc leaves: the first such arc, once turned, tells which end
// lies outside, with one component or several.
TEST(ComponentArcs, AnArcLeavingItsComponentIsRefused) {
    struct Case {
        std::vector<Component> components;
        testing::ArcSpec arc;
        const char* message;
    };
    const Case cases[] = {
        {{{0, 1}, {2, 3}}, {0, 2, 1.0}, "Getting comp tail idx"},
        {{{0, 1}, {2, 3}}, {0, 2, -1.0}, "Getting comp head idx"},
        {{{0, 1, 2, 3}}, {0, 7, 1.0}, "Getting comp head idx"},
        {{{0, 1, 2, 3}}, {7, 0, 1.0}, "Getting comp tail idx"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        Graph graph = make_graph({"A", "B", "C", "D"}, {{0, 1, 1.0}, test.arc, {2, 3, 1.0}});
        graph.components = test.components;
        EXPECT_EQ(ComponentArcs::gather(graph, ComponentArcs::ArcIdxs::dropped).error(),
                  test.message);
    }
}

}  // namespace
}  // namespace engine
