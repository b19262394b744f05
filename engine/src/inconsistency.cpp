#include "engine/inconsistency.hpp"

#include <algorithm>
#include <cmath>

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

SpanningTree set_spanning_tree(const Graph& sub) { return set_spanning_tree(sub.nodes, sub.arcs); }

SpanningTree set_spanning_tree(std::span<const Node> nodes, const std::vector<Arc>& arcs) {
    SpanningTree tree;
    const std::size_t n = nodes.size();
    tree.graph.reserve(n, arcs.size());
    tree.node_idxs.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t idx = nodes[k].idx;
        tree.graph.add_node(idx);
        tree.node_idxs.push_back(idx);
    }
    const LocalIndex handles(nodes);
    auto handle = [&](std::size_t idx) { return *handles.find(idx); };
    tree.edge_arcs.reserve(arcs.size());
    for (const Arc& arc : arcs) {
        tree.graph.add_edge(handle(arc.tail), handle(arc.head), arc.flow);
        tree.edge_arcs.push_back(arc.idx);
    }

    // Depth-first search from handle 0; a node is marked when first reached, so each node
    // enters the tree through exactly one edge.
    tree.parents.assign(n, std::nullopt);
    tree.root_sums.assign(n, 0.0);
    std::vector<char> visited(n, false);
    std::vector<bool> in_tree(arcs.size(), false);
    std::vector<SpanningTree::Handle> stack{0};
    if (n > 0) visited[0] = true;
    while (!stack.empty() && n > 0) {
        const SpanningTree::Handle u = stack.back();
        stack.pop_back();
        auto reach = [&](SpanningTree::Handle e, SpanningTree::Handle v, bool along) {
            if (visited[v]) return;
            visited[v] = true;
            const double flow = tree.graph.edge(e).payload;
            tree.parents[v] = my::TreeParent{flow, u, along};
            tree.root_sums[v] = tree.root_sums[u] + (along ? flow : -flow);
            in_tree[e] = true;
            stack.push_back(v);
        };
        tree.graph.for_each_out(
            u, [&](SpanningTree::Handle e, SpanningTree::Handle v) { reach(e, v, true); });
        tree.graph.for_each_in(
            u, [&](SpanningTree::Handle e, SpanningTree::Handle v) { reach(e, v, false); });
    }
    for (SpanningTree::Handle e = 0; e < in_tree.size(); ++e) {
        if (!in_tree[e]) continue;
        tree.tree_edges.push_back(e);
        tree.tree_idxs.push_back(tree.edge_arcs[e]);
    }
    return tree;
}

void set_inconsistency(SpanningTree& tree) {
    // The tree path sum from a to b is root_sum(b) − root_sum(a), so each chord costs O(1).
    std::vector<bool> in_tree(tree.graph.edge_count(), false);
    for (SpanningTree::Handle e : tree.tree_edges) in_tree[e] = true;
    const auto& edges = tree.graph.edges();
    for (SpanningTree::Handle e = 0; e < edges.size(); ++e) {
        if (in_tree[e]) continue;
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
