// The fit data of a solved component and its spanning tree with the cycles its chords close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <utility>
#include <vector>

#include "engine/digraph.hpp"
#include "engine/graph.hpp"
#include "engine/solver.hpp"
#include "my/graph.hpp"

namespace engine {

// Arc flows (after arcs of negative flow were turned round) and fitted flows of one
// component, both in the component's arc order. The lists are made in the memory their
// owner chooses: a solve makes those of all its components in pools that live as long as
// its Solution, which hands them out only to be read. A copy makes its lists in the default
// memory; a move keeps the memory they are in.
struct OrdinalInconsistency {
    OrdinalInconsistency() = default;
    // Empty lists, made in `memory`.
    explicit OrdinalInconsistency(std::pmr::memory_resource* memory)
        : flows(memory), projections(memory) {}
    OrdinalInconsistency(std::pmr::vector<double> observed, std::pmr::vector<double> fitted)
        : flows(std::move(observed)), projections(std::move(fitted)) {}

    std::pmr::vector<double> flows;
    std::pmr::vector<double> projections;

    // True when some pair of arcs i < j has a fitted-flow difference that contradicts the
    // flow difference (opposite sign, or not zero where the flow difference is zero or not a
    // number), both differences rounded to 10 decimals.
    bool has_semantic_preference_violation() const;
};

// The spanning tree of one solved component. Node handle k is the sub-graph's k-th node and
// edge handle r its r-th arc (edges run from tail to head and carry the flow). Its lists are
// made in memory chosen as fit data's are, and are copied and moved as theirs are.
struct SpanningTree {
    using Container = DiGraph<std::size_t, double>;
    using Handle = Container::Handle;

    SpanningTree() = default;
    // A tree whose lists are made in `memory`, as OrdinalInconsistency's may be.
    explicit SpanningTree(std::pmr::memory_resource* memory)
        : graph(memory),
          parents(memory),
          node_idxs(memory),
          tree_edges(memory),
          tree_idxs(memory),
          chord_edges(memory),
          chords_idxs(memory),
          edge_arcs(memory),
          chord_inconsistency(memory),
          root_sums(memory) {}

    Container graph;
    my::TreeParents parents;                    // by node handle; the root (handle 0) has none
    std::pmr::vector<std::size_t> node_idxs;    // global node index by node handle
    std::pmr::vector<Handle> tree_edges;        // ascending handles
    std::pmr::vector<std::size_t> tree_idxs;    // arc index of each tree edge, same order
    std::pmr::vector<Handle> chord_edges;       // edges not in the tree, in handle order
    std::pmr::vector<std::size_t> chords_idxs;  // arc index of each chord, same order
    std::pmr::vector<std::size_t> edge_arcs;    // arc index by edge handle
    // Flow sum around the cycle each chord closes, same order as chords_idxs.
    std::pmr::vector<double> chord_inconsistency;
    // Signed flow sum along the tree path from the root to each node, by handle (edges +
    // when walked in their direction); the path sum from a to b is root_sums[b] − root_sums[a].
    std::pmr::vector<double> root_sums;

    // The cycle closed by the chord at position `chord` of chord_edges, as global node
    // indices: the chord's tail, then the tree path from its head back to its tail. Built on
    // request: in a deep tree the cycles of all chords together can be very long.
    std::vector<std::size_t> cycle(std::size_t chord) const;
};

// Builds the spanning tree of a component's sub-graph (two or more nodes, every arc inside
// it) by a depth-first search from the first node; the chord fields stay empty.
SpanningTree set_spanning_tree(const Graph& sub);
// The same for a component given by its nodes' global indices and its arcs in local
// numbering (node k is node_idxs[k]), each arc's index beside it in arc_idxs; the tree's
// lists are made in `memory`.
SpanningTree set_spanning_tree(std::span<const std::size_t> node_idxs,
                               std::span<const LocalArc> arcs,
                               std::span<const std::size_t> arc_idxs,
                               std::pmr::memory_resource* memory);

// Fills the chord fields of `tree`: every edge outside the tree, in handle order, with the
// flow sum around its cycle.
void set_inconsistency(SpanningTree& tree);

}  // namespace engine
