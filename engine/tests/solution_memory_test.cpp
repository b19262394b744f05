#include "engine/solution_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/potentials.hpp"
#include "engine_testing/graph_builders.hpp"
#include "report_graphs.hpp"

namespace engine {
namespace {

using testing::make_graph;

// A thread remembers the pool it took from last; a memory made at the address of one that
// ended must not be taken for it, or the thread would take from a pool that is gone (which
// the sanitizer build reports).
TEST(SolutionMemory, AMemoryMadeWhereAnEndedOneWasTakesFromPoolsOfItsOwn) {
    std::optional<SolutionMemory> memory;
    memory.emplace();
    const void* const first_address = &*memory;
    {
        std::pmr::vector<std::uint64_t> piece(1000, 7, &*memory);
        ASSERT_EQ(piece.back(), 7u);
    }
    memory.reset();
    memory.emplace();
    ASSERT_EQ(static_cast<const void*>(&*memory), first_address);
    std::pmr::vector<std::uint64_t> piece(1000, 0, &*memory);
    std::iota(piece.begin(), piece.end(), std::uint64_t{1});
    EXPECT_EQ(std::accumulate(piece.begin(), piece.end(), std::uint64_t{0}), 1000u * 1001u / 2);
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
        const Solution solution = report_graphs::solve(graph);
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

}  // namespace
}  // namespace engine
