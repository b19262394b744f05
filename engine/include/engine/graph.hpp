// The flow graph: alternatives are nodes, each comparison an arc from a tail node to a head
// node carrying a flow, read as potential(head) − potential(tail).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Node {
    std::string name;
    // Position in the node list of the full graph; kept in a component's sub-graph.
    std::size_t idx = 0;
    double potential = 0.0;
    double weight = 0.0;
    double log_weight = 0.0;
    // What the solver's potential holds beyond the double `potential` (0 unless solved): a
    // stretch onto the x range magnifies the potential, and starts from their sum.
    double potential_rest = 0.0;
};

struct Arc {
    std::size_t idx = 0;
    std::size_t head = 0;  // node index
    std::size_t tail = 0;  // node index
    double flow = 0.0;
};

// One connected component: its node indices in ascending order.
using Component = std::vector<std::size_t>;

struct Graph {
    std::string name;
    // The names of the graphs joined into this one (table analysis only).
    std::optional<std::vector<std::string>> lineage;
    std::vector<Node> nodes;
    std::vector<Arc> arcs;
    // idx of every node in a component of two or more nodes, in node-list order.
    std::vector<std::size_t> active;
    // Fit angle in degrees (2 decimals) by component number; a sub-graph uses key 0.
    std::map<std::size_t, double> inc_angles;
    // Connected components in discovery order; the position is the component number.
    std::vector<Component> components;
};

}  // namespace engine
