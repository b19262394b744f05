// Small graphs for the engine's tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/graph.hpp"

namespace engine::testing {

// One arc as a test writes it: from node `tail` to node `head`, by position in the node list.
struct ArcSpec {
    std::size_t tail;
    std::size_t head;
    double flow;
};

// A graph whose node k is named names[k], with arcs numbered in the given order.
inline Graph make_graph(const std::vector<std::string>& names, const std::vector<ArcSpec>& arcs,
                        std::string name = "P") {
    Graph graph;
    graph.name = std::move(name);
    for (std::size_t k = 0; k < names.size(); ++k) graph.nodes.push_back(Node{names[k], k});
    for (std::size_t r = 0; r < arcs.size(); ++r) {
        graph.arcs.push_back(Arc{r, arcs[r].head, arcs[r].tail, arcs[r].flow});
    }
    return graph;
}

}  // namespace engine::testing
