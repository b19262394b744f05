#include "engine/graph_ops.hpp"

#include <cassert>
#include <cmath>

namespace engine {

namespace {

bool is_tag(std::string_view entry) { return entry.empty() || entry.back() == ':'; }

std::map<std::string, double> node_values(const Graph& graph, double Node::*field) {
    std::map<std::string, double> values;
    for (const auto& node : graph.nodes) values.insert_or_assign(node.name, node.*field);
    return values;
}

void append_arcs(Graph& graph, const std::vector<Arc>& arcs) {
    const std::size_t shift = graph.arcs.size();
    graph.arcs.insert(graph.arcs.end(), arcs.begin(), arcs.end());
    for (std::size_t a = shift; a < graph.arcs.size(); ++a) graph.arcs[a].idx += shift;
}

void record_in_lineage(Graph& graph, const std::string& name) {
    if (graph.lineage) graph.lineage->push_back(name);
}

}  // namespace

void set_first_lineage_in_join(Graph& graph, std::string_view tag) {
    assert(is_tag(tag) && "a lineage tag is empty or ends with ':'");
    graph.lineage = std::vector<std::string>{std::string(tag)};
}

void join_arcs(Graph& graph, const Graph& other) {
    if (graph.nodes.empty()) {
        if (other.nodes.empty()) return;
        Graph first = other;
        first.lineage = std::move(graph.lineage);
        graph = std::move(first);
    } else {
        if (other.arcs.empty()) return;
        append_arcs(graph, other.arcs);
    }
    record_in_lineage(graph, other.name);
}

void join_arcs(Graph& graph, Graph&& other) {
    if (graph.nodes.empty()) {
        if (other.nodes.empty()) return;
        other.lineage = std::move(graph.lineage);
        graph = std::move(other);
        record_in_lineage(graph, graph.name);
        return;
    }
    // Taken out of `other` so that its arcs are released as soon as they are appended.
    const std::vector<Arc> arcs = std::move(other.arcs);
    if (arcs.empty()) return;
    append_arcs(graph, arcs);
    record_in_lineage(graph, other.name);
}

void set_name_from_lineage(Graph& graph, std::string_view name) {
    auto& lineage = graph.lineage;
    if (lineage && !lineage->empty() && is_tag(lineage->front())) {
        std::string joined = lineage->front() + " ";
        for (std::size_t i = 1; i < lineage->size(); ++i) {
            if (i > 1) joined += '+';
            joined += (*lineage)[i];
        }
        graph.name = std::move(joined);
        lineage->erase(lineage->begin());
    }
    if (!name.empty()) graph.name = std::string(name);
}

void multiply_arcs_by(Graph& graph, double factor) { multiply_arcs_by(graph.arcs, factor); }

void multiply_arcs_by(std::span<Arc> arcs, double factor) {
    for (auto& arc : arcs) arc.flow *= factor;
}

std::map<std::string, double> get_nodes_weights(const Graph& graph) {
    return node_values(graph, &Node::weight);
}

std::map<std::string, double> get_nodes_potentials(const Graph& graph) {
    return node_values(graph, &Node::potential);
}

std::map<std::string, double> get_nodes_log_weights(const Graph& graph) {
    return node_values(graph, &Node::log_weight);
}

}  // namespace engine
