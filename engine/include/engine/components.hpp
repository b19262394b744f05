// Connected components of a graph, arcs taken in either direction.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/graph.hpp"

namespace engine {

// Replaces `components` (in order of their lowest node position, single nodes included) and
// `active` (idx of every node in a component of two or more nodes, in node-list order).
void set_connected_components(Graph& graph);

// A new graph holding the component's nodes (ascending position, each a full copy keeping
// its idx) and every arc with both ends in it (graph order, arc index kept); same name.
Graph restrict_to_component(const Graph& graph, const Component& component);

// The component number of each node position (components must be set).
std::vector<std::size_t> node_idx_to_component(const Graph& graph);

}  // namespace engine
