#include "engine/components.hpp"

#include <cstdint>
#include <utility>

namespace engine {

namespace {

// Disjoint sets over node positions, with path halving and union by size.
class DisjointSets {
  public:
    explicit DisjointSets(std::size_t n) : parent_(n), size_(n, 1) {
        for (std::size_t v = 0; v < n; ++v) parent_[v] = v;
    }
    std::size_t find(std::size_t v) {
        while (parent_[v] != v) {
            parent_[v] = parent_[parent_[v]];
            v = parent_[v];
        }
        return v;
    }
    void unite(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (size_[a] < size_[b]) std::swap(a, b);
        parent_[b] = a;
        size_[a] += size_[b];
    }

  private:
    std::vector<std::size_t> parent_;
    std::vector<std::size_t> size_;
};

}  // namespace

void set_connected_components(Graph& graph) {
    // Components are numbered in the order of their lowest node position and list their nodes
    // in ascending position: the same components, in the same order, as a breadth-first
    // search started from each unvisited node in turn, in one pass over the arcs.
    const std::size_t n = graph.nodes.size();
    DisjointSets sets(n);
    for (const Arc& arc : graph.arcs) sets.unite(arc.head, arc.tail);

    constexpr std::size_t kUnnumbered = SIZE_MAX;
    std::vector<std::size_t> number_of_root(n, kUnnumbered);
    std::vector<std::size_t> component_of(n);
    std::vector<std::size_t> sizes;
    for (std::size_t v = 0; v < n; ++v) {
        std::size_t& number = number_of_root[sets.find(v)];
        if (number == kUnnumbered) {
            number = sizes.size();
            sizes.push_back(0);
        }
        component_of[v] = number;
        ++sizes[number];
    }
    std::vector<Component> components(sizes.size());
    for (std::size_t c = 0; c < sizes.size(); ++c) components[c].reserve(sizes[c]);
    std::vector<std::size_t> active;
    for (std::size_t v = 0; v < n; ++v) {
        components[component_of[v]].push_back(v);
        if (sizes[component_of[v]] >= 2) active.push_back(graph.nodes[v].idx);
    }
    graph.components = std::move(components);
    graph.active = std::move(active);
}

std::vector<ComponentGraph> restrict_to_components(const Graph& graph) {
    constexpr std::size_t kSkipped = SIZE_MAX;
    std::vector<std::size_t> slot(graph.components.size(), kSkipped);
    std::vector<ComponentGraph> subs;
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        if (graph.components[c].size() < 2) continue;
        slot[c] = subs.size();
        ComponentGraph& sub = subs.emplace_back(ComponentGraph{c, Graph{}});
        sub.graph.name = graph.name;
        sub.graph.nodes.reserve(graph.components[c].size());
        for (std::size_t v : graph.components[c]) sub.graph.nodes.push_back(graph.nodes[v]);
    }
    if (subs.size() == 1 && subs.front().graph.nodes.size() == graph.nodes.size()) {
        // A component of every node holds every arc: copied whole, without finding each
        // arc's component.
        subs.front().graph.arcs = graph.arcs;
        return subs;
    }
    const std::vector<std::size_t> component_of = node_idx_to_component(graph);
    std::vector<std::size_t> arc_counts(graph.components.size(), 0);
    for (const Arc& arc : graph.arcs) ++arc_counts[component_of[arc.head]];
    for (ComponentGraph& sub : subs) sub.graph.arcs.reserve(arc_counts[sub.number]);
    for (const Arc& arc : graph.arcs) {
        const std::size_t c = component_of[arc.head];
        if (slot[c] != kSkipped) subs[slot[c]].graph.arcs.push_back(arc);
    }
    return subs;
}

std::vector<std::size_t> node_idx_to_component(const Graph& graph) {
    std::vector<std::size_t> component_of(graph.nodes.size(), 0);
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        for (std::size_t v : graph.components[c]) component_of[v] = c;
    }
    return component_of;
}

}  // namespace engine
