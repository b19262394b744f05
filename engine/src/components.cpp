#include "engine/components.hpp"

#include <algorithm>

namespace engine {

namespace {

// Arcs by node in compressed rows: the neighbours of node v are
// neighbours[offsets[v] .. offsets[v + 1]), in arc order.
struct Adjacency {
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> neighbours;
};

Adjacency build_adjacency(const Graph& graph) {
    const std::size_t n = graph.nodes.size();
    Adjacency adjacency;
    adjacency.offsets.assign(n + 1, 0);
    for (const Arc& arc : graph.arcs) {
        ++adjacency.offsets[arc.head + 1];
        ++adjacency.offsets[arc.tail + 1];
    }
    for (std::size_t v = 0; v < n; ++v) adjacency.offsets[v + 1] += adjacency.offsets[v];
    adjacency.neighbours.resize(adjacency.offsets[n]);
    std::vector<std::size_t> next(adjacency.offsets.begin(), adjacency.offsets.end() - 1);
    for (const Arc& arc : graph.arcs) {
        adjacency.neighbours[next[arc.head]++] = arc.tail;
        adjacency.neighbours[next[arc.tail]++] = arc.head;
    }
    return adjacency;
}

}  // namespace

void set_connected_components(Graph& graph) {
    // A breadth-first search from each unvisited node in position order: the same components,
    // in the same order, as scanning every arc per node, at the cost of one adjacency list.
    const std::size_t n = graph.nodes.size();
    const Adjacency adjacency = build_adjacency(graph);
    std::vector<bool> visited(n, false);
    std::vector<Component> components;
    std::vector<std::size_t> queue;
    for (std::size_t start = 0; start < n; ++start) {
        if (visited[start]) continue;
        queue.clear();
        queue.push_back(start);
        visited[start] = true;
        for (std::size_t front = 0; front < queue.size(); ++front) {
            const std::size_t r = queue[front];
            for (std::size_t k = adjacency.offsets[r]; k < adjacency.offsets[r + 1]; ++k) {
                const std::size_t v = adjacency.neighbours[k];
                if (!visited[v]) {
                    visited[v] = true;
                    queue.push_back(v);
                }
            }
        }
        Component component(queue.begin(), queue.end());
        std::sort(component.begin(), component.end());
        components.push_back(std::move(component));
    }

    std::vector<std::size_t> active;
    const std::vector<std::size_t> component_of = [&] {
        std::vector<std::size_t> of(n);
        for (std::size_t c = 0; c < components.size(); ++c) {
            for (std::size_t v : components[c]) of[v] = c;
        }
        return of;
    }();
    for (std::size_t v = 0; v < n; ++v) {
        if (components[component_of[v]].size() >= 2) active.push_back(graph.nodes[v].idx);
    }
    graph.components = std::move(components);
    graph.active = std::move(active);
}

Graph restrict_to_component(const Graph& graph, const Component& component) {
    Graph sub;
    sub.name = graph.name;
    sub.nodes.reserve(component.size());
    std::vector<bool> inside(graph.nodes.size(), false);
    for (std::size_t v : component) {
        sub.nodes.push_back(graph.nodes[v]);
        inside[v] = true;
    }
    for (const Arc& arc : graph.arcs) {
        if (inside[arc.head] && inside[arc.tail]) sub.arcs.push_back(arc);
    }
    return sub;
}

std::vector<std::size_t> node_idx_to_component(const Graph& graph) {
    std::vector<std::size_t> component_of(graph.nodes.size(), 0);
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        for (std::size_t v : graph.components[c]) component_of[v] = c;
    }
    return component_of;
}

}  // namespace engine
