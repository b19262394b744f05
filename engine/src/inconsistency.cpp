#include "engine/inconsistency.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "local_index.hpp"
#include "my/numbers.hpp"

namespace engine {

namespace {

// d_f and d_p contradict each other: opposite signs, or d_p not zero where d_f is zero or
// not a number.
bool contradicts(double d_f, double d_p) {
    if (d_f > 0) return d_p < 0;
    if (d_f < 0) return d_p > 0;
    return d_p != 0.0;
}

}  // namespace

bool OrdinalInconsistency::has_semantic_preference_violation() const {
    const std::size_t m = flows.size();
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 1; j < m; ++j) {
            const double d_f = my::round_to(flows[i] - flows[j], 10);
            const double d_p = my::round_to(projections[i] - projections[j], 10);
            if (contradicts(d_f, d_p)) return true;
        }
    }
    return false;
}

SpanningTree set_spanning_tree(const Graph& sub) {
    std::vector<std::size_t> node_idxs;
    node_idxs.reserve(sub.nodes.size());
    for (const Node& node : sub.nodes) node_idxs.push_back(node.idx);
    const LocalIndex handles(sub.nodes);
    std::vector<LocalArc> arcs;
    std::vector<std::size_t> arc_idxs;
    arcs.reserve(sub.arcs.size());
    arc_idxs.reserve(sub.arcs.size());
    for (const Arc& arc : sub.arcs) {
        arcs.push_back(LocalArc{*handles.find(arc.head), *handles.find(arc.tail), arc.flow});
        arc_idxs.push_back(arc.idx);
    }
    return set_spanning_tree(node_idxs, arcs, arc_idxs, std::pmr::get_default_resource());
}

namespace {

// A search over fewer arcs keeps its scratch on its thread for the next tree.
constexpr std::size_t kArcsKeptBySearch = 4096;

// What the search of one tree needs and the tree does not keep: each node's outgoing and
// incoming edges, each list from the edge added last to the edge added first (as the tree's
// container lists them), whether an edge is in the tree, the stack. A thread keeps one for
// the trees of small components, so that a graph of many small components costs no
// allocation per tree for it; a large component's is its own and given back after.
struct TreeSearch {
    struct Link {
        std::uint32_t edge;
        std::uint32_t other;
    };
    std::vector<std::uint32_t> out_start, in_start;
    std::vector<Link> out_links, in_links;
    std::vector<char> in_tree;
    std::vector<SpanningTree::Handle> stack;

    void index(std::size_t n, std::span<const LocalArc> arcs) {
        list(n, arcs, out_start, out_links, &LocalArc::tail, &LocalArc::head);
        list(n, arcs, in_start, in_links, &LocalArc::head, &LocalArc::tail);
        in_tree.assign(arcs.size(), 0);
        stack.clear();
    }

  private:
    std::vector<std::uint32_t> next_;

    void list(std::size_t n, std::span<const LocalArc> arcs, std::vector<std::uint32_t>& start,
              std::vector<Link>& links, std::uint32_t LocalArc::*end,
              std::uint32_t LocalArc::*other) {
        start.assign(n + 1, 0);
        for (const LocalArc& arc : arcs) ++start[arc.*end + 1];
        for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
        links.resize(arcs.size());
        next_.assign(start.begin(), start.end() - 1);
        for (std::size_t e = arcs.size(); e-- > 0;) {
            links[next_[arcs[e].*end]++] = Link{static_cast<std::uint32_t>(e), arcs[e].*other};
        }
    }
};

}  // namespace

SpanningTree set_spanning_tree(std::span<const std::size_t> node_idxs,
                               std::span<const LocalArc> arcs,
                               std::span<const std::size_t> arc_idxs,
                               std::pmr::memory_resource* memory) {
    SpanningTree tree(memory);
    const std::size_t n = node_idxs.size();
    tree.graph.reserve(n, arcs.size());
    tree.node_idxs.assign(node_idxs.begin(), node_idxs.end());
    for (const std::size_t idx : node_idxs) tree.graph.add_node(idx);
    tree.edge_arcs.assign(arc_idxs.begin(), arc_idxs.end());
    for (const LocalArc& arc : arcs) tree.graph.add_edge(arc.tail, arc.head, arc.flow);
    if (n == 0) return tree;

    thread_local TreeSearch kept;
    TreeSearch own;
    TreeSearch& search = arcs.size() < kArcsKeptBySearch ? kept : own;
    search.index(n, arcs);

    // Depth-first search from handle 0; a node is marked when first reached (the root, and
    // every node with a parent), so each node enters the tree through exactly one edge.
    tree.parents.assign(n, std::nullopt);
    tree.root_sums.assign(n, 0.0);
    const auto reached = [&](SpanningTree::Handle v) { return v == 0 || tree.parents[v]; };
    search.stack.push_back(0);
    while (!search.stack.empty()) {
        const SpanningTree::Handle u = search.stack.back();
        search.stack.pop_back();
        const auto reach = [&](const TreeSearch::Link& link, bool along) {
            const SpanningTree::Handle v = link.other;
            if (reached(v)) return;
            const double flow = arcs[link.edge].flow;
            tree.parents[v] = my::TreeParent{flow, u, along};
            tree.root_sums[v] = tree.root_sums[u] + (along ? flow : -flow);
            search.in_tree[link.edge] = 1;
            search.stack.push_back(v);
        };
        for (std::uint32_t k = search.out_start[u]; k < search.out_start[u + 1]; ++k) {
            reach(search.out_links[k], true);
        }
        for (std::uint32_t k = search.in_start[u]; k < search.in_start[u + 1]; ++k) {
            reach(search.in_links[k], false);
        }
    }
    tree.tree_edges.reserve(n - 1);
    tree.tree_idxs.reserve(n - 1);
    for (SpanningTree::Handle e = 0; e < arcs.size(); ++e) {
        if (!search.in_tree[e]) continue;
        tree.tree_edges.push_back(e);
        tree.tree_idxs.push_back(tree.edge_arcs[e]);
    }
    return tree;
}

void set_inconsistency(SpanningTree& tree) {
    // The tree path sum from a to b is root_sum(b) − root_sum(a), so each chord costs O(1).
    const auto& edges = tree.graph.edges();
    const std::pmr::vector<SpanningTree::Handle>& tree_edges = tree.tree_edges;
    const std::size_t chords = edges.size() - std::min(edges.size(), tree_edges.size());
    tree.chord_edges.reserve(chords);
    tree.chords_idxs.reserve(chords);
    tree.chord_inconsistency.reserve(chords);
    // The tree edges ascend: the chords are the handles between them.
    std::size_t next_tree = 0;
    for (SpanningTree::Handle e = 0; e < edges.size(); ++e) {
        if (next_tree < tree_edges.size() && tree_edges[next_tree] == e) {
            ++next_tree;
            continue;
        }
        const auto& edge = edges[e];
        tree.chord_edges.push_back(e);
        tree.chords_idxs.push_back(tree.edge_arcs[e]);
        tree.chord_inconsistency.push_back(edge.payload +
                                           (tree.root_sums[edge.tail] - tree.root_sums[edge.head]));
    }
}

std::vector<std::size_t> SpanningTree::cycle(std::size_t chord) const {
    const auto& edge = graph.edge(chord_edges[chord]);
    const my::TreePath path = my::path_in_tree(parents, edge.head, edge.tail);
    std::vector<std::size_t> nodes;
    nodes.reserve(path.nodes.size() + 1);
    nodes.push_back(node_idxs[edge.tail]);
    for (Handle h : path.nodes) nodes.push_back(node_idxs[h]);
    return nodes;
}

}  // namespace engine
