// Joining graphs, naming them from their lineage, scaling flows and reading node values.
#include "engine/graph_ops.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Each flow becomes one arc whose head is node 0 and whose tail cycles over nodes 1 to nodes − 1,
// so 3 nodes with flows {1, 2} give tails 1 and 2. Every call here passes three or four nodes, so
// the modulus nodes − 1 is at least 2.
Graph graph_of(std::string name, std::size_t nodes, std::vector<double> flows) {
    Graph graph;
    graph.name = std::move(name);
    for (std::size_t i = 0; i < nodes; ++i)
        graph.nodes.push_back(Node{.name = fmt::format("n{}", i), .idx = i});
    for (std::size_t i = 0; i < flows.size(); ++i) {
        graph.arcs.push_back(
            Arc{.idx = i, .head = 0, .tail = 1 + i % (nodes - 1), .flow = flows[i]});
    }
    return graph;
}

using Lineage = std::vector<std::string>;

// The first join takes the source's name, nodes and lineage entry. Later joins append the source's
// arcs with idx continuing after the existing ones, so speed's arcs become 2 and 3. A source with
// no arcs adds neither arcs nor a lineage entry.
TEST(JoinArcs, CopiesTheFirstThenAppendsShiftedArcs) {
    const Graph price = graph_of("price", 3, {1, 2});
    const Graph speed = graph_of("speed", 3, {3, 4});
    const Graph empty = graph_of("empty", 3, {});
    Graph joined;
    set_first_lineage_in_join(joined, "Criteria:");
    join_arcs(joined, price);
    EXPECT_EQ(joined.name, "price");
    EXPECT_EQ(joined.nodes.size(), 3u);
    EXPECT_EQ(joined.lineage, (Lineage{"Criteria:", "price"}));

    join_arcs(joined, speed);
    // Joining reads the source without changing it.
    EXPECT_EQ(speed.arcs.size(), 2u);
    ASSERT_EQ(joined.arcs.size(), 4u);
    EXPECT_EQ(joined.arcs[2].idx, 2u);
    EXPECT_EQ(joined.arcs[3].idx, 3u);
    EXPECT_EQ(joined.arcs[3].flow, 4.0);
    EXPECT_EQ(joined.lineage, (Lineage{"Criteria:", "price", "speed"}));

    join_arcs(joined, empty);
    EXPECT_EQ(joined.arcs.size(), 4u);
    EXPECT_EQ(joined.lineage, (Lineage{"Criteria:", "price", "speed"}));

    // With an empty argument, the name becomes the first lineage entry, a space, then the
    // remaining entries joined by '+'. The first entry is then dropped from the lineage.
    set_name_from_lineage(joined, "");
    EXPECT_EQ(joined.name, "Criteria: price+speed");
    EXPECT_EQ(joined.lineage, (Lineage{"price", "speed"}));
}

// Joining by move must give the same graph as joining by copy. After every source but the first,
// the moved-from graph is expected to hold no arcs.
TEST(JoinArcs, TakingTheSourcesJoinsAsCopyingThemDoes) {
    const std::vector<Graph> sources = {graph_of("price", 3, {1, 2}), graph_of("empty", 3, {}),
                                        graph_of("speed", 3, {3, 4, 5})};
    Graph copied;
    Graph taken;
    set_first_lineage_in_join(copied, "Criteria:");
    set_first_lineage_in_join(taken, "Criteria:");
    for (const Graph& source : sources) {
        join_arcs(copied, source);
        Graph given = source;
        join_arcs(taken, std::move(given));
        if (&source != &sources.front()) {
            EXPECT_TRUE(given.arcs.empty());
        }
    }
    EXPECT_EQ(taken.name, copied.name);
    EXPECT_EQ(taken.lineage, (Lineage{"Criteria:", "price", "speed"}));
    EXPECT_EQ(taken.nodes.size(), copied.nodes.size());
    ASSERT_EQ(taken.arcs.size(), 5u);
    // Moved arcs are renumbered 0 to 4 across the three sources, just as the copied ones are.
    for (std::size_t a = 0; a < taken.arcs.size(); ++a) {
        EXPECT_EQ(taken.arcs[a].idx, a);
        EXPECT_EQ(taken.arcs[a].tail, copied.arcs[a].tail);
        EXPECT_EQ(taken.arcs[a].flow, copied.arcs[a].flow);
    }
}

// A source without nodes or arcs leaves the name unset, and the lineage holds only the entry given
// to set_first_lineage_in_join.
TEST(JoinArcs, GraphWithoutNodesIntoAnEmptyGraphChangesNothing) {
    Graph joined;
    set_first_lineage_in_join(joined, "");
    Graph none;
    none.name = "none";
    join_arcs(joined, none);
    EXPECT_EQ(joined.name, "");
    EXPECT_EQ(joined.lineage, (Lineage{""}));
}

// A lone "Subjects:" entry yields "Subjects: " and an empty lineage. {"Items", "a"} leaves both
// name and lineage untouched. A given argument becomes the name but still drops the first entry.
// No lineage leaves the name as it was. An empty first entry still gives " a+b".
TEST(SetNameFromLineage, Cases) {
    const struct {
        std::optional<Lineage> lineage;
        std::string argument;
        std::string name;
        std::optional<Lineage> after;
    } cases[] = {
        {Lineage{"Subjects:"}, "", "Subjects: ", Lineage{}},
        {Lineage{"Items", "a"}, "", "old", Lineage{"Items", "a"}},
        {Lineage{"Tag:", "a"}, "given", "given", Lineage{"a"}},
        {std::nullopt, "", "old", std::nullopt},
        {Lineage{"", "a", "b"}, "", " a+b", Lineage{"a", "b"}},
    };
    for (const auto& c : cases) {
        Graph graph;
        graph.name = "old";
        graph.lineage = c.lineage;
        set_name_from_lineage(graph, c.argument);
        EXPECT_EQ(graph.name, c.name);
        EXPECT_EQ(graph.lineage, c.after);
    }
}

// The scale is the target over the largest absolute flow, and every flow is multiplied by it: the
// maximum is 4, so 10 / 4 = 2.5 and −4 becomes −10. All-zero flows return 0 and stay 0. A NaN flow
// does not count toward the maximum, which gives 2 / 4 = 0.5.
TEST(NormalizeByArcsNorm, ScalesToTheLargestAbsoluteFlow) {
    auto graph = graph_of("g", 4, {2, -4, 1});
    EXPECT_EQ(normalize_by_arcs_norm(graph, 10), 2.5);
    EXPECT_EQ(graph.arcs[0].flow, 5.0);
    EXPECT_EQ(graph.arcs[1].flow, -10.0);
    EXPECT_EQ(graph.arcs[2].flow, 2.5);

    auto zeros = graph_of("g", 3, {0, 0});
    EXPECT_EQ(normalize_by_arcs_norm(zeros, 10), 0.0);
    EXPECT_EQ(zeros.arcs[1].flow, 0.0);

    auto with_nan = graph_of("g", 3, {NAN, 4});
    EXPECT_EQ(normalize_by_arcs_norm(with_nan, 2), 0.5);
    EXPECT_EQ(with_nan.arcs[1].flow, 2.0);
}

TEST(MultiplyArcsBy, EveryFlow) {
    auto graph = graph_of("g", 3, {2, -1});
    multiply_arcs_by(graph, 0.5);
    EXPECT_EQ(graph.arcs[0].flow, 1.0);
    EXPECT_EQ(graph.arcs[1].flow, -0.5);
}

// When names repeat, the later node's value replaces the earlier one in all three maps.
TEST(NodeValues, ByNameTheLaterNodeWins) {
    Graph graph;
    graph.nodes = {Node{.name = "a", .potential = 1, .weight = 0.1, .log_weight = -1},
                   Node{.name = "b", .potential = 2, .weight = 0.2, .log_weight = -2},
                   Node{.name = "a", .potential = 3, .weight = 0.3, .log_weight = -3}};
    EXPECT_EQ(get_nodes_potentials(graph), (std::map<std::string, double>{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(get_nodes_weights(graph), (std::map<std::string, double>{{"a", 0.3}, {"b", 0.2}}));
    EXPECT_EQ(get_nodes_log_weights(graph), (std::map<std::string, double>{{"a", -3}, {"b", -2}}));
}

}  // namespace
}  // namespace engine
