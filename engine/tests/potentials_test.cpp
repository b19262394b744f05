#include "engine/potentials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/messages.hpp"
#include "engine/preparation.hpp"
#include "engine_testing/graph_builders.hpp"
#include "engine_testing/pinned_threads.hpp"
#include "my/numbers.hpp"
#include "parallel.hpp"

namespace engine {
namespace {

using testing::make_graph;

Solution solve(Graph& graph, double base = 1.5) {
    GraphCosmetics cosmetics;
    cosmetics.base = base;
    prepare_graph_for_solver(graph, cosmetics);
    set_connected_components(graph);
    auto solution = solve_by_components(graph, cosmetics);
    EXPECT_TRUE(solution.has_value());
    return std::move(*solution);
}

TEST(SolveByComponents, TwoNodes) {
    Graph graph = make_graph({"A", "B"}, {{0, 1, 3.0}});
    const Solution solution = solve(graph);
    EXPECT_NEAR(graph.nodes[0].potential, -1.5, 1e-12);
    EXPECT_NEAR(graph.nodes[1].potential, 1.5, 1e-12);
    EXPECT_EQ(my::round_to(graph.nodes[0].weight, 4), 0.2286);
    EXPECT_EQ(my::round_to(graph.nodes[1].weight, 4), 0.7714);
    EXPECT_EQ(my::round_to(graph.nodes[0].log_weight, 4), -1.4759);
    EXPECT_EQ(my::round_to(graph.nodes[1].log_weight, 4), -0.2595);
    EXPECT_EQ(graph.inc_angles, (std::map<std::size_t, double>{{0, 0.0}}));
    ASSERT_EQ(solution.fits().count(0), 1u);
    EXPECT_EQ(solution.fits().at(0).flows, (std::pmr::vector<double>{3.0}));
    EXPECT_NEAR(solution.fits().at(0).projections[0], 3.0, 1e-12);
}

TEST(SolveByComponents, ThreeNodeCycle) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    const Solution solution = solve(graph);
    EXPECT_NEAR(graph.nodes[0].potential, -4.0 / 3, 1e-12);
    EXPECT_NEAR(graph.nodes[1].potential, 0.0, 1e-12);
    EXPECT_NEAR(graph.nodes[2].potential, 4.0 / 3, 1e-12);
    const auto& projections = solution.fits().at(0).projections;
    EXPECT_NEAR(projections[0], 4.0 / 3, 1e-12);
    EXPECT_NEAR(projections[1], 4.0 / 3, 1e-12);
    EXPECT_NEAR(projections[2], 8.0 / 3, 1e-12);
    EXPECT_EQ(graph.inc_angles.at(0), 10.02);
}

TEST(SolveByComponents, AllZeroFlowsGiveEqualWeightsAndNoAngle) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 0.0}, {1, 2, 0.0}});
    solve(graph);
    for (const Node& node : graph.nodes) {
        EXPECT_EQ(node.potential, 0.0);
        EXPECT_NEAR(node.weight, 1.0 / 3, 1e-15);
    }
    EXPECT_TRUE(std::isnan(graph.inc_angles.at(0)));
}

TEST(SolveByComponents, TurnsNegativeArcsRound) {
    Graph graph = make_graph({"A", "B"}, {{0, 1, -2.0}});
    solve(graph);
    ASSERT_EQ(graph.arcs.size(), 1u);
    EXPECT_EQ(graph.arcs[0].head, 0u);
    EXPECT_EQ(graph.arcs[0].tail, 1u);
    EXPECT_EQ(graph.arcs[0].flow, 2.0);
    EXPECT_NEAR(graph.nodes[0].potential, 1.0, 1e-12);
}

TEST(SolveByComponents, KeysFollowComponentNumbers) {
    Graph graph = make_graph({"A", "B", "C", "D", "E"}, {{0, 1, 1.0}, {3, 4, 2.0}});
    const Solution solution = solve(graph);
    EXPECT_EQ(solution.trees().size(), 2u);
    EXPECT_EQ(solution.trees().count(0), 1u);
    EXPECT_EQ(solution.trees().count(2), 1u);
    EXPECT_EQ(solution.fits().count(2), 1u);
    EXPECT_EQ(graph.inc_angles.size(), 2u);
    EXPECT_EQ(graph.nodes[2].potential, 0.0);
    EXPECT_EQ(graph.nodes[2].weight, 0.0);
}

TEST(SolveByComponents, RepeatedNamesGetTheirOwnValues) {
    // Arcs name the later of two nodes called A; the earlier stays isolated and unsolved.
    Graph graph = make_graph({"A", "B", "A"}, {{1, 2, 2.0}});
    solve(graph);
    EXPECT_EQ(graph.nodes[0].potential, 0.0);
    EXPECT_EQ(graph.nodes[0].weight, 0.0);
    EXPECT_NEAR(graph.nodes[1].potential, -1.0, 1e-12);
    EXPECT_NEAR(graph.nodes[2].potential, 1.0, 1e-12);
    EXPECT_NEAR(graph.nodes[2].weight + graph.nodes[1].weight, 1.0, 1e-15);
}

// Where base^potential overflows a double the weights and log weights stay finite. The
// potentials of a tree are fixed by its flows (mean zero), and each weight is found from them
// in long double, where none of these powers overflows: w_k = 1 / Σ_j β^(p_j − p_k).
TEST(SolveByComponents, WeightsStayFiniteWhereThePowersOverflow) {
    struct Case {
        const char* name;
        double base;
        std::vector<testing::ArcSpec> arcs;
        std::vector<long double> potentials;
        std::vector<double> printed_weights;
    };
    const long double f1 = 5245.99, f2 = 5236.40;
    const long double c = -(f1 + f2) / 3;
    const Case cases[] = {
        {"three nodes",
         1.5,
         {{2, 0, 5245.99}, {2, 1, 5236.40}},
         {f1 + c, f2 + c, c},
         {0.9799, 0.0201, 0.0}},
        {"two nodes", 2.0, {{0, 1, 4000.0}}, {-2000, 2000}, {0.0, 1.0}},
        {"a base below 1", 0.5, {{0, 1, 4000.0}}, {-2000, 2000}, {1.0, 0.0}},
        {"three nodes at a base below 1",
         0.5,
         {{2, 0, 5245.99}, {2, 1, 5236.40}},
         {f1 + c, f2 + c, c},
         {0.0, 0.0, 1.0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> names;
        for (std::size_t k = 0; k < test.potentials.size(); ++k) names.push_back({char('A' + k)});
        Graph graph = make_graph(names, test.arcs);
        solve(graph, test.base);
        for (std::size_t k = 0; k < test.potentials.size(); ++k) {
            long double sum = 0.0L;
            for (long double other : test.potentials) {
                sum += std::pow(static_cast<long double>(test.base), other - test.potentials[k]);
            }
            const Node& node = graph.nodes[k];
            EXPECT_NEAR(node.weight, static_cast<double>(1.0L / sum), 1e-12);
            EXPECT_NEAR(node.log_weight, static_cast<double>(-std::log(sum)), 1e-9);
            EXPECT_EQ(my::round_to(node.weight, 4), test.printed_weights[k]);
        }
    }
}

TEST(SolveByComponents, NotANumberFlowGivesNotANumberPotentials) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, std::nan("")}, {1, 2, 1.0}});
    solve(graph);
    for (const Node& node : graph.nodes) EXPECT_TRUE(std::isnan(node.potential));
}

TEST(SolveNodeValuesByComponents, GivesTheSolvesValuesAndLeavesNoArcs) {
    const Graph graphs[] = {
        // One component of every node, solved on the graph's own arcs.
        make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 2.0}, {0, 2, -4.0}}),
        // Two components and an isolated node, each component cut out.
        make_graph({"A", "B", "C", "D", "E"}, {{0, 1, 1.0}, {2, 3, 2.0}, {3, 2, 1.0}}),
    };
    GraphCosmetics stretched;
    // A wide x range asks every component for a second, tighter solve.
    stretched.xrange = Range{0.0, 1e9};
    for (const GraphCosmetics& cosmetics : {GraphCosmetics{}, stretched}) {
        const auto prepared = [&cosmetics](Graph graph) {
            prepare_graph_for_solver(graph, cosmetics);
            set_connected_components(graph);
            return graph;
        };
        for (const Graph& graph : graphs) {
            Graph full = prepared(graph);
            ASSERT_TRUE(solve_by_components(full, cosmetics));
            Graph values_only = prepared(graph);
            ASSERT_TRUE(solve_node_values_by_components(values_only, cosmetics));
            EXPECT_TRUE(values_only.arcs.empty());
            EXPECT_EQ(values_only.inc_angles, full.inc_angles);
            ASSERT_EQ(values_only.nodes.size(), full.nodes.size());
            for (std::size_t k = 0; k < full.nodes.size(); ++k) {
                EXPECT_EQ(values_only.nodes[k].potential, full.nodes[k].potential);
                EXPECT_EQ(values_only.nodes[k].weight, full.nodes[k].weight);
                EXPECT_EQ(values_only.nodes[k].log_weight, full.nodes[k].log_weight);
            }
        }
    }
}

// Flows x_head − x_tail of potentials 2, 0, −2, every one negative: the solve for node values
// alone turns them round as it takes them.
TEST(SolveNodeValuesByComponents, TakesArcsOfNegativeFlowTurnedRound) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, -2.0}, {1, 2, -2.0}, {0, 2, -4.0}});
    const GraphCosmetics cosmetics;
    prepare_graph_for_solver(graph, cosmetics);
    set_connected_components(graph);
    ASSERT_TRUE(solve_node_values_by_components(graph, cosmetics));
    EXPECT_NEAR(graph.nodes[0].potential, 2.0, 1e-12);
    EXPECT_NEAR(graph.nodes[1].potential, 0.0, 1e-12);
    EXPECT_NEAR(graph.nodes[2].potential, -2.0, 1e-12);
}

// A component of every node is solved in the graph's own node list only where each node's
// idx is its position; otherwise on a copy, whose values go back by idx and fail where no
// node of the graph has that idx in its place. The solve for node values alone writes in
// place and refuses such a node with the same message.
TEST(SolveByComponents, NodesOutOfPlaceAreSolvedOnACopy) {
    for (const bool values_only : {false, true}) {
        SCOPED_TRACE(values_only);
        Graph graph = make_graph({"A", "B"}, {{0, 1, 3.0}});
        std::swap(graph.nodes[0].idx, graph.nodes[1].idx);
        set_connected_components(graph);
        const std::string error = values_only ? solve_node_values_by_components(graph, {}).error()
                                              : solve_by_components(graph, {}).error();
        EXPECT_EQ(error, "Can't find node by idx (mut): '1'");
    }
}

// Components of two to five nodes, 3,000 of them with their nodes interleaved in the node
// list, and a chain of 20,000 nodes large enough to be solved alone, all with flows that are
// differences of chosen whole potentials p (some written reversed with a negative flow, the
// pairs with a parallel arc): each component's potentials are p less their mean, its weights
// β^p / Σ β^p over the component, its angle 0; on one thread and on four alike to the last
// bit, and the same as the solve that keeps trees and fits, with and without an x range.
TEST(SolveNodeValuesByComponents, ManyComponentsGetTheirExactValuesOnAnyNumberOfThreads) {
    constexpr std::size_t kSmall = 3'000;
    constexpr std::size_t kChain = 20'000;
    const auto size_of = [](std::size_t c) { return c < kSmall ? 2 + c % 4 : kChain; };
    const auto chosen = [](std::size_t c, std::size_t i) {
        return c < kSmall ? static_cast<double>(i * (1 + c % 7) + c % 3) : static_cast<double>(i);
    };
    // Node (c, i), member i of component c, takes the next position in rounds of i: member
    // 0 of component c is then node c, and components keep their numbers.
    std::vector<std::vector<std::size_t>> position(kSmall + 1);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kChain; ++i) {
        for (std::size_t c = 0; c <= kSmall; ++c) {
            if (i >= size_of(c)) continue;
            position[c].push_back(names.size());
            names.push_back(fmt::format("{}.{}", c, i));
        }
    }
    std::vector<testing::ArcSpec> arcs;
    const auto join = [&](std::size_t c, std::size_t from, std::size_t to, bool reversed) {
        const double flow = chosen(c, to) - chosen(c, from);
        if (reversed) {
            arcs.push_back({position[c][to], position[c][from], -flow});
        } else {
            arcs.push_back({position[c][from], position[c][to], flow});
        }
    };
    for (std::size_t c = 0; c <= kSmall; ++c) {
        for (std::size_t i = 0; i + 1 < size_of(c); ++i) join(c, i, i + 1, (c + i) % 2 == 1);
        if (size_of(c) == 2) join(c, 1, 0, false);
        if (size_of(c) >= 4) join(c, 0, size_of(c) - 1, true);
    }
    const Graph graph = make_graph(names, arcs);

    constexpr double kBase = 1.5;
    GraphCosmetics stretched;
    stretched.base = kBase;
    stretched.xrange = Range{0.0, 1e6};
    GraphCosmetics plain;
    plain.base = kBase;
    for (const GraphCosmetics& cosmetics : {plain, stretched}) {
        const auto solved = [&](int threads, bool values_only) {
            const PinnedThreads pinned(threads);
            Graph solving = graph;
            set_connected_components(solving);
            const bool done = values_only
                                  ? solve_node_values_by_components(solving, cosmetics).has_value()
                                  : solve_by_components(solving, cosmetics).has_value();
            EXPECT_TRUE(done);
            return solving;
        };
        const Graph one = solved(1, true);
        for (std::size_t c = 0; c <= kSmall; ++c) {
            long double mean = 0.0L, total = 0.0L;
            for (std::size_t i = 0; i < size_of(c); ++i) mean += chosen(c, i);
            mean /= static_cast<long double>(size_of(c));
            for (std::size_t i = 0; i < size_of(c); ++i) {
                total += std::pow(static_cast<long double>(kBase), chosen(c, i) - mean);
            }
            for (std::size_t i = 0; i < size_of(c); ++i) {
                const Node& node = one.nodes[position[c][i]];
                const long double expected = chosen(c, i) - mean;
                ASSERT_NEAR(node.potential, static_cast<double>(expected), 1e-9) << node.name;
                ASSERT_NEAR(node.weight,
                            static_cast<double>(
                                std::pow(static_cast<long double>(kBase), expected) / total),
                            1e-12)
                    << node.name;
            }
            ASSERT_EQ(one.inc_angles.at(c), 0.0) << c;
        }
        EXPECT_EQ(one.inc_angles.size(), kSmall + 1);
        for (const Graph& other : {solved(4, true), solved(1, false)}) {
            EXPECT_EQ(other.inc_angles, one.inc_angles);
            for (std::size_t v = 0; v < one.nodes.size(); ++v) {
                ASSERT_EQ(other.nodes[v].potential, one.nodes[v].potential) << v;
                ASSERT_EQ(other.nodes[v].potential_rest, one.nodes[v].potential_rest) << v;
                ASSERT_EQ(other.nodes[v].weight, one.nodes[v].weight) << v;
                ASSERT_EQ(other.nodes[v].log_weight, one.nodes[v].log_weight) << v;
            }
        }
    }

    // The trees and fit data made on four threads into one solution (the chain's tree growing
    // beside its solve) are those made on one; every chord closes a cycle of sum 0, the flows
    // being differences of potentials, and every tree has a node's fewer edges than nodes;
    // all are made in the solution's memory, the chain's tree too.
    const auto solution_on = [&](int threads) {
        const PinnedThreads pinned(threads);
        Graph solving = graph;
        set_connected_components(solving);
        auto solution = solve_by_components(solving, plain);
        if (!solution) throw std::runtime_error(solution.error());
        return std::move(*solution);
    };
    const Solution alone = solution_on(1);
    const Solution shared = solution_on(4);
    const std::pmr::memory_resource* memory = shared.trees().get_allocator().resource();
    ASSERT_NE(memory, std::pmr::get_default_resource());
    ASSERT_EQ(shared.trees().size(), kSmall + 1);
    ASSERT_EQ(shared.fits().size(), kSmall + 1);
    for (std::size_t c = 0; c <= kSmall; ++c) {
        const SpanningTree& tree = shared.trees().at(c);
        ASSERT_EQ(tree.root_sums.get_allocator().resource(), memory) << c;
        ASSERT_EQ(shared.fits().at(c).projections.get_allocator().resource(), memory) << c;
        ASSERT_EQ(tree.tree_idxs.size(), size_of(c) - 1) << c;
        ASSERT_EQ(tree.tree_idxs, alone.trees().at(c).tree_idxs) << c;
        ASSERT_EQ(tree.chords_idxs, alone.trees().at(c).chords_idxs) << c;
        for (const double sum : tree.chord_inconsistency) ASSERT_EQ(sum, 0.0) << c;
        ASSERT_EQ(shared.fits().at(c).flows, alone.fits().at(c).flows) << c;
        ASSERT_EQ(shared.fits().at(c).projections, alone.fits().at(c).projections) << c;
    }
}

// Of the components solved side by side on four threads, the failure of the first in
// component order is the one given, whichever thread met its own first: pairs 1,500 and
// 2,000 of 3,000 hold nodes out of their places.
TEST(SolveNodeValuesByComponents, TheFirstFailingComponentIsReported) {
    std::vector<std::string> names;
    std::vector<testing::ArcSpec> arcs;
    for (std::size_t c = 0; c < 3'000; ++c) {
        names.push_back(fmt::format("a{}", c));
        names.push_back(fmt::format("b{}", c));
        arcs.push_back({2 * c, 2 * c + 1, 1.0});
    }
    Graph graph = make_graph(names, arcs);
    for (const std::size_t c : {2'000, 1'500})
        std::swap(graph.nodes[2 * c].idx, graph.nodes[2 * c + 1].idx);
    set_connected_components(graph);
    const PinnedThreads pinned(4);
    EXPECT_EQ(solve_node_values_by_components(graph, {}).error(),
              "Can't find node by idx (mut): '3001'");
}

TEST(SolvePotential, ReportsArcOutsideTheSubGraph) {
    Graph full = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}});
    Graph sub = full;
    sub.nodes.pop_back();
    EXPECT_EQ(solve_potential(sub, full, GraphCosmetics{}).error(), "Getting comp head idx");
    sub.arcs = {Arc{0, 1, 2, 1.0}};
    EXPECT_EQ(solve_potential(sub, full, GraphCosmetics{}).error(), "Getting comp tail idx");
}

// Only a caller's own sub-graph can fail so: those the component split makes keep every
// node's place in the full graph, so no flow file or table leads here.
TEST(SolvePotential, ReportsANodeWithoutItsPlaceInTheFullGraph) {
    const Graph full = make_graph({"A", "B"}, {{1, 0, 1.0}});
    Graph outside = full;
    outside.nodes[1].idx = 5;
    outside.arcs = {Arc{0, 5, 0, 1.0}};
    Graph target = full;
    EXPECT_EQ(solve_potential(outside, target, GraphCosmetics{}).error(),
              "Can't find node by idx (mut): '5'");
    Graph moved = full;
    moved.nodes[1].idx = 7;
    Graph sub = full;
    EXPECT_EQ(solve_potential(sub, moved, GraphCosmetics{}).error(),
              "Can't find node by idx (mut): '1'");
}

}  // namespace
}  // namespace engine
