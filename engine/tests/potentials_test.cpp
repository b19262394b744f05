#include "engine/potentials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/messages.hpp"
#include "engine/preparation.hpp"
#include "engine/report.hpp"
#include "engine_testing/exact_potentials.hpp"
#include "engine_testing/graph_builders.hpp"
#include "engine_testing/graph_families.hpp"
#include "engine_testing/pinned_threads.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"
#include "parallel.hpp"
#include "stretch_potential.hpp"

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

// Potentials v² (exact in doubles) for a block of nodes, with arcs v→v+1 and v→v+step: the
// flows are exact differences, so every chord closes a cycle of sum 0 and every fitted flow
// is its flow.
struct SquaresBlock {
    std::size_t first;
    std::size_t size;
    std::size_t step;
};

double square(std::size_t v) { return static_cast<double>(v * v); }

std::vector<testing::ArcSpec> square_arcs(const std::vector<SquaresBlock>& blocks) {
    std::vector<testing::ArcSpec> arcs;
    for (const SquaresBlock& block : blocks) {
        const std::size_t end = block.first + block.size;
        for (std::size_t v = block.first; v + 1 < end; ++v) {
            arcs.push_back({v, v + 1, square(v + 1) - square(v)});
            if (v + block.step < end) {
                arcs.push_back({v, v + block.step, square(v + block.step) - square(v)});
            }
        }
    }
    return arcs;
}

// Reads every field of `tree`, the tree of `block` over `arcs`, against the block's arcs
// and potentials.
void expect_tree_of(const SpanningTree& tree, const SquaresBlock& block,
                    const std::vector<testing::ArcSpec>& arcs) {
    std::vector<std::size_t> block_nodes(block.size), block_arcs;
    std::iota(block_nodes.begin(), block_nodes.end(), block.first);
    for (std::size_t r = 0; r < arcs.size(); ++r) {
        if (arcs[r].tail >= block.first && arcs[r].tail < block.first + block.size) {
            block_arcs.push_back(r);
        }
    }
    const std::size_t n = block.size, m = block_arcs.size();
    ASSERT_EQ(tree.graph.node_count(), n);
    ASSERT_EQ(tree.node_idxs.size(), n);
    std::vector<std::size_t> idxs(tree.node_idxs.begin(), tree.node_idxs.end());
    std::sort(idxs.begin(), idxs.end());
    EXPECT_EQ(idxs, block_nodes);
    const auto potential = [&](std::uint32_t handle) { return square(tree.node_idxs[handle]); };
    for (std::uint32_t k = 0; k < n; ++k) {
        EXPECT_EQ(tree.graph.node(k), tree.node_idxs[k]);
        EXPECT_EQ(tree.root_sums[k], potential(k) - potential(0)) << k;
    }
    ASSERT_EQ(tree.graph.edge_count(), m);
    ASSERT_EQ(tree.edge_arcs.size(), m);
    std::vector<std::size_t> edge_arcs(tree.edge_arcs.begin(), tree.edge_arcs.end());
    std::sort(edge_arcs.begin(), edge_arcs.end());
    EXPECT_EQ(edge_arcs, block_arcs);
    for (std::uint32_t e = 0; e < m; ++e) {
        const auto& edge = tree.graph.edge(e);
        const testing::ArcSpec& arc = arcs[tree.edge_arcs[e]];
        EXPECT_EQ(tree.node_idxs[edge.tail], arc.tail) << e;
        EXPECT_EQ(tree.node_idxs[edge.head], arc.head) << e;
        EXPECT_EQ(edge.payload, arc.flow) << e;
    }
    ASSERT_EQ(tree.parents.size(), n);
    EXPECT_FALSE(tree.parents[0]);
    for (std::uint32_t v = 1; v < n; ++v) {
        ASSERT_TRUE(tree.parents[v]) << v;
        const my::TreeParent& parent = *tree.parents[v];
        const double rise = potential(v) - potential(parent.parent);
        EXPECT_EQ(parent.flow, parent.along ? rise : -rise) << v;
    }
    // Tree edges and chords share out the edges, each list ascending.
    ASSERT_EQ(tree.tree_edges.size(), n - 1);
    ASSERT_EQ(tree.chord_edges.size(), m - n + 1);
    std::vector<SpanningTree::Handle> edges(tree.tree_edges.begin(), tree.tree_edges.end());
    edges.insert(edges.end(), tree.chord_edges.begin(), tree.chord_edges.end());
    std::sort(edges.begin(), edges.end());
    for (std::uint32_t e = 0; e < m; ++e) EXPECT_EQ(edges[e], e);
    EXPECT_TRUE(std::is_sorted(tree.tree_edges.begin(), tree.tree_edges.end()));
    EXPECT_TRUE(std::is_sorted(tree.chord_edges.begin(), tree.chord_edges.end()));
    ASSERT_EQ(tree.tree_idxs.size(), n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        EXPECT_EQ(tree.tree_idxs[k], tree.edge_arcs[tree.tree_edges[k]]);
    }
    ASSERT_EQ(tree.chords_idxs.size(), m - n + 1);
    ASSERT_EQ(tree.chord_inconsistency.size(), m - n + 1);
    for (std::size_t k = 0; k < tree.chord_edges.size(); ++k) {
        EXPECT_EQ(tree.chords_idxs[k], tree.edge_arcs[tree.chord_edges[k]]);
        EXPECT_EQ(tree.chord_inconsistency[k], 0.0) << k;
        const std::vector<std::size_t> cycle = tree.cycle(k);
        const testing::ArcSpec& chord = arcs[tree.chords_idxs[k]];
        ASSERT_GE(cycle.size(), 3u);
        EXPECT_EQ(cycle.front(), chord.tail);
        EXPECT_EQ(cycle[1], chord.head);
        EXPECT_EQ(cycle.back(), chord.tail);
    }
}

// The fit data of `block`: its arcs' flows in arc order, and as fitted flows the same.
void expect_fit_of(const OrdinalInconsistency& fit, const SquaresBlock& block,
                   const std::vector<testing::ArcSpec>& arcs) {
    std::vector<double> flows;
    for (const testing::ArcSpec& arc : arcs) {
        if (arc.tail >= block.first && arc.tail < block.first + block.size) {
            flows.push_back(arc.flow);
        }
    }
    EXPECT_EQ(std::vector<double>(fit.flows.begin(), fit.flows.end()), flows);
    ASSERT_EQ(fit.projections.size(), flows.size());
    for (std::size_t k = 0; k < flows.size(); ++k) {
        EXPECT_NEAR(fit.projections[k], flows[k], 1e-9 * flows[k]) << k;
    }
}

// A caller reaches a solution's maps, and through them its trees and fit data, only to read
// them: nothing made in the solution's memory can be moved or extracted out of it. Trees and
// fit data of the caller's own move as any value does.
template <typename Map>
concept Extractable = requires(Map map) {
    map.extract(map.begin());
};
using TreesSeen = decltype(std::declval<Solution&>().trees());
using FitsSeen = decltype(std::declval<Solution&>().fits());
static_assert(std::is_same_v<TreesSeen, const Solution::Trees&>);
static_assert(std::is_same_v<FitsSeen, const Solution::Fits&>);
static_assert(Extractable<Solution::Trees&> && !Extractable<TreesSeen>);
static_assert(Extractable<Solution::Fits&> && !Extractable<FitsSeen>);
static_assert(std::is_nothrow_move_constructible_v<SpanningTree>);
static_assert(std::is_nothrow_move_constructible_v<OrdinalInconsistency>);

// A tree or fit data copied out of a solution, into a list or onto one that exists, and a
// copy of a whole map, stay whole after the solution has ended.
TEST(SolveByComponents, CopiedTreesAndFitDataOutliveTheSolution) {
    const std::vector<SquaresBlock> blocks{{0, 40, 5}, {40, 7, 2}};
    const std::vector<testing::ArcSpec> arcs = square_arcs(blocks);
    std::vector<std::string> names;
    for (std::size_t v = 0; v < blocks.back().first + blocks.back().size; ++v) {
        names.push_back(fmt::format("N{}", v));
    }
    std::vector<SpanningTree> kept_trees;
    std::vector<OrdinalInconsistency> kept_fits;
    SpanningTree assigned_tree;
    OrdinalInconsistency assigned_fit;
    std::optional<Solution::Trees> all_trees;
    std::optional<Solution::Fits> all_fits;
    {
        Graph graph = make_graph(names, arcs);
        const Solution solution = solve(graph);
        ASSERT_EQ(solution.trees().size(), 2u);
        // Made in the solution's memory, which ends before they are read.
        const std::pmr::memory_resource* memory = solution.trees().get_allocator().resource();
        ASSERT_NE(memory, std::pmr::get_default_resource());
        ASSERT_EQ(solution.trees().at(0).node_idxs.get_allocator().resource(), memory);
        ASSERT_EQ(solution.fits().at(0).flows.get_allocator().resource(), memory);
        kept_trees.push_back(solution.trees().at(0));
        kept_fits.push_back(solution.fits().at(0));
        assigned_tree = solution.trees().at(1);
        assigned_fit = solution.fits().at(1);
        all_trees.emplace(solution.trees());
        all_fits.emplace(solution.fits());
    }
    // The copies are in the default memory, which a sanitizer-free build could not tell.
    const std::pmr::memory_resource* taker = std::pmr::get_default_resource();
    EXPECT_EQ(kept_trees.front().node_idxs.get_allocator().resource(), taker);
    EXPECT_EQ(kept_fits.front().flows.get_allocator().resource(), taker);
    EXPECT_EQ(assigned_tree.root_sums.get_allocator().resource(), taker);
    EXPECT_EQ(assigned_fit.projections.get_allocator().resource(), taker);
    EXPECT_EQ(all_trees->get_allocator().resource(), taker);
    EXPECT_EQ(all_trees->at(0).graph.edges().get_allocator().resource(), taker);
    EXPECT_EQ(all_fits->at(1).flows.get_allocator().resource(), taker);
    expect_tree_of(kept_trees.front(), blocks[0], arcs);
    expect_fit_of(kept_fits.front(), blocks[0], arcs);
    expect_tree_of(assigned_tree, blocks[1], arcs);
    expect_fit_of(assigned_fit, blocks[1], arcs);
    for (std::size_t c = 0; c < blocks.size(); ++c) {
        expect_tree_of(all_trees->at(c), blocks[c], arcs);
        expect_fit_of(all_fits->at(c), blocks[c], arcs);
    }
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

TEST(StretchPotential, MapsOntoRange) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    solve(graph);
    GraphCosmeticsArgs options;
    options.xrange = Range{0.0, 10.0};
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[0], options), 0.0, 1e-12);
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[1], options), 5.0, 1e-12);
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[2], options), 10.0, 1e-12);
    EXPECT_EQ(stretch_potential(graph, graph.nodes[2], GraphCosmeticsArgs{}),
              graph.nodes[2].potential);
}

// Potentials stretched far: onto (0, 10^9) a spread of 20 is magnified 5·10^7 times, and
// every stretched value must still be printed exactly. With chosen potentials N·2^-s the
// stretched value (N − N_min)·x2 / (N_max − N_min) is a rational computed in integers.
TEST(StretchPotential, StretchedValuesArePrintedExactly) {
    struct Case {
        std::uint32_t nodes;
        double scale;
        std::int64_t x2;
    };
    for (const Case& test : {Case{5'000, 10.0, 100'000'000}, Case{5'000, 10.0, 1'000'000'000},
                             Case{20'000, 200'000.0, 1'000'000'000}}) {
        SCOPED_TRACE(::testing::Message()
                     << test.nodes << " nodes of ±" << test.scale << " onto 0.." << test.x2);
        std::mt19937_64 random(23);
        families::Shape shape = families::well_mixed(test.nodes, random);
        const families::ExactPotentials exact =
            families::exact_potentials(shape.n, test.scale, random);
        families::exact_flows(shape, exact);
        std::vector<std::string> names;
        std::vector<testing::ArcSpec> arcs;
        for (std::uint32_t v = 0; v < shape.n; ++v) names.push_back(std::to_string(v));
        for (const LocalArc& arc : shape.arcs) arcs.push_back({arc.tail, arc.head, arc.flow});
        Graph graph = make_graph(names, arcs);
        const Range range{0.0, static_cast<double>(test.x2)};
        GraphCosmetics cosmetics;
        cosmetics.xrange = range;
        set_connected_components(graph);
        ASSERT_TRUE(solve_by_components(graph, cosmetics));
        const PotentialStretch stretch(graph, range);

        const auto [lowest, highest] =
            std::minmax_element(exact.numerator.begin(), exact.numerator.end());
        const families::Int128 spread = *highest - *lowest;
        std::size_t wrong = 0;
        for (std::uint32_t v = 0; v < shape.n; ++v) {
            const families::Scaled truth{
                (exact.numerator[v] - *lowest) * families::Int128{test.x2} * 10'000, spread};
            wrong +=
                !families::printed_exactly(families::printed_units(stretch(graph.nodes[v])), truth);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Stretched values a double cannot hold to 4 decimals are refused, and the reason says the
// stretch caused it: potentials −4/3, −1/3 and 5/3 onto (0, 10^13) put the middle node at
// 10^13/3, where doubles lie 2^-11 apart. Onto (0, 10^12) they lie 2^-14 apart, and the
// nearest double of 10^12/3 prints its 4 decimals right.
TEST(StretchPotential, ValuesADoubleCannotHoldAreRefusedForTheStretch) {
    const auto solve_onto = [](double x2) {
        Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 2.0}});
        GraphCosmetics cosmetics;
        cosmetics.xrange = Range{0.0, x2};
        set_connected_components(graph);
        return solve_by_components(graph, cosmetics);
    };
    EXPECT_TRUE(solve_onto(1e12));
    EXPECT_EQ(solve_onto(1e13).error(),
              "Comp_1 of 'P': no solve method reached the precision of the printed potentials: "
              "the x range stretches the potentials beyond what a double holds to 4 decimals");
}

// Whole-number ends X in [2^43, 2^46), where the doubles lie 2^-9 to 2^-7 apart. Two nodes
// (potentials −1, 1) are stretched onto 0 and X; a path of potentials −1, 0, 1 puts its middle
// node at X/2, a double; one of potentials −4/3, −1/3, 5/3 puts it at X/3, a double only when
// 3 divides X (elsewhere a third of a unit from every double, far beyond the printed
// decimals), and is then refused. Whatever is printed is the exact decimal value. Below the
// edge where the bound on the stretch's own arithmetic (about 13·X·2^-63 here) uses up the
// half unit of the last decimal, 3.5·10^13, every value that is a double is printed; above it
// the stretch may be refused. The weights are base^potential over their sum: 4/13 and 9/13;
// 4/19, 6/19 and 9/19; 8/47, 12/47 and 27/47.
TEST(StretchPotential, WholeNumberEndsPrintTheirExactDecimals) {
    struct Path {
        std::vector<double> flows;
        std::vector<std::string> weights;
        std::int64_t divisor;
    };
    const Path paths[] = {
        {{2.0}, {"0.3077", "0.6923"}, 1},
        {{1.0, 1.0}, {"0.2105", "0.3158", "0.4737"}, 2},
        {{1.0, 2.0}, {"0.1702", "0.2553", "0.5745"}, 3},
    };
    const auto decimal = [](std::int64_t units, std::int64_t divisor) {
        const std::int64_t whole = units / divisor;
        return std::to_string(whole) + (units % divisor == 0 ? ".0000" : ".5000");
    };
    constexpr std::int64_t kEdge = 35'000'000'000'000;
    std::mt19937_64 random(43);
    std::size_t printed = 0, refused = 0, refused_above_edge = 0;
    for (int exponent = 43; exponent < 46; ++exponent) {
        std::uniform_int_distribution<std::int64_t> end(std::int64_t{1} << exponent,
                                                        (std::int64_t{2} << exponent) - 1);
        for (int k = 0; k < 40; ++k) {
            const std::int64_t x2 = end(random);
            for (const Path& path : paths) {
                SCOPED_TRACE(::testing::Message()
                             << "0," << x2 << " over " << path.flows.size() << " arcs");
                const std::vector<std::string> names = {"A", "B", "C"};
                std::vector<testing::ArcSpec> arcs;
                for (std::size_t a = 0; a < path.flows.size(); ++a)
                    arcs.push_back({a, a + 1, path.flows[a]});
                Graph graph = make_graph(
                    std::vector<std::string>(names.begin(), names.begin() + path.flows.size() + 1),
                    arcs);
                GraphCosmetics cosmetics;
                cosmetics.xrange = Range{0.0, static_cast<double>(x2)};
                set_connected_components(graph);
                auto solved = solve_by_components(graph, cosmetics);
                const bool doubles = path.divisor != 3 || x2 % 3 == 0;
                if (!solved) {
                    EXPECT_TRUE(!doubles || x2 > kEdge);
                    EXPECT_EQ(solved.error(), fmt::format("Comp_1 of 'P': {}: {}", kNoSolveMethod,
                                                          kStretchBeyondDoubles));
                    ++(doubles ? refused_above_edge : refused);
                    continue;
                }
                ASSERT_TRUE(doubles);
                ++printed;
                const std::string middle =
                    path.divisor == 3 ? std::to_string(x2 / 3) + ".0000" : decimal(x2, 2);
                std::vector<std::string> values = {"0.0000", middle, decimal(x2, 1)};
                if (path.flows.size() == 1) values.erase(values.begin() + 1);
                std::string expected =
                    "\n  -----------------------------------\n  Project: P\n"
                    "  -----------------------------------\n"
                    "    idx     node  potential   weights\n"
                    "    ---   ------  ---------   -------\n";
                for (std::size_t v = 0; v < values.size(); ++v)
                    expected += fmt::format("     {:>2} {:>8}   {:>8}  {:>8}\n", v + 1, names[v],
                                            values[v], path.weights[v]);
                expected += "    inc. 0 (deg)\n";
                GraphCosmeticsArgs options;
                options.xrange = cosmetics.xrange;
                my::VecSink sink;
                ASSERT_TRUE(display_results(graph, options, sink));
                std::string report;
                for (const std::string& line : sink.lines) report += line + "\n";
                EXPECT_EQ(report, expected);
            }
        }
    }
    EXPECT_GT(printed, 150u);
    EXPECT_GT(refused, 50u);
    EXPECT_GT(refused_above_edge, 0u);
}

TEST(StretchPotential, IsolatedNodesCountAndEqualPotentialsGiveNotANumber) {
    Graph graph = make_graph({"A", "B", "C", "D"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    solve(graph);
    GraphCosmeticsArgs options;
    options.xrange = Range{0.0, 10.0};
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[1], options), 5.0, 1e-12);
    Graph flat = make_graph({"A", "B"}, {});
    EXPECT_TRUE(std::isnan(stretch_potential(flat, flat.nodes[0], options)));
}

}  // namespace
}  // namespace engine
