// Connected components of a graph, arcs taken in either direction.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/graph.hpp"

namespace engine {

// Replaces `components` (in order of their lowest node position, single nodes included) and
// `active` (idx of every node in a component of two or more nodes, in node-list order).
void set_connected_components(Graph& graph);

// One component copied out as a graph of its own, with its component number.
struct ComponentGraph {
    std::size_t number = 0;
    Graph graph;
};

// The sub-graphs of every component of two or more nodes (components must be set), in
// component order, cut out in one pass over the arcs: each holds the component's nodes
// (ascending position, each a full copy keeping its idx) and every arc with both ends in it
// (graph order, arc index kept), under the graph's name.
std::vector<ComponentGraph> restrict_to_components(const Graph& graph);

// The component number of each node position (components must be set).
std::vector<std::size_t> node_idx_to_component(const Graph& graph);

}  // namespace engine
