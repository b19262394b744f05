/*
 * Combines graphs by appending arcs, builds a graph's name from its lineage, scales arc flows and
 * reads one node field into a map by name. A join takes the whole source when the graph has no
 * nodes; otherwise it appends only the source's arcs. Any join that changes the graph records a
 * name in a lineage begun by set_first_lineage_in_join, and set_name_from_lineage later turns that
 * lineage into the graph's name.
 */
#include "engine/graph_ops.hpp"

#include <cassert>
#include <cmath>
#include <type_traits>
#include <utility>

namespace engine {

namespace {

bool is_tag(std::string_view entry) { return entry.empty() || entry.back() == ':'; }

std::map<std::string, double> node_values(const Graph& graph, double Node::*field) {
    std::map<std::string, double> values;
    // A name shared by several nodes keeps the value of the last such node.
    for (const auto& node : graph.nodes) values.insert_or_assign(node.name, node.*field);
    return values;
}

void append_arcs(Graph& graph, const std::vector<Arc>& arcs) {
    const std::size_t shift = graph.arcs.size();
    graph.arcs.insert(graph.arcs.end(), arcs.begin(), arcs.end());
    // Appended arcs' idx are shifted by the arcs already held: with 3 arcs held, incoming idx 0
    // and 1 become 3 and 4.
    for (std::size_t a = shift; a < graph.arcs.size(); ++a) graph.arcs[a].idx += shift;
}

void record_in_lineage(Graph& graph, const std::string& name) {
    if (graph.lineage) graph.lineage->push_back(name);
}

// The one body of both join_arcs: `other` is a source to copy from or one to take.
template <typename Source>
void join(Graph& graph, Source&& other) {
    if (graph.nodes.empty()) {
        if (other.nodes.empty()) return;
        // The graph's own lineage outlives the assignment, so it records the source's name rather
        // than taking the source's lineage.
        auto lineage = std::move(graph.lineage);
        graph = std::forward<Source>(other);
        graph.lineage = std::move(lineage);
        record_in_lineage(graph, graph.name);
        return;
    }
    // Nodes are not appended; a source without arcs changes nothing and is not recorded.
    if (other.arcs.empty()) return;
    append_arcs(graph, other.arcs);
    // A source that is not used again releases its arcs as soon as they are appended.
    if constexpr (!std::is_const_v<std::remove_reference_t<Source>>)
        other.arcs = std::vector<Arc>();
    record_in_lineage(graph, other.name);
}

}  // namespace

void set_first_lineage_in_join(Graph& graph, std::string_view tag) {
    assert(is_tag(tag) && "a lineage tag is empty or ends with ':'");
    graph.lineage = std::vector<std::string>{std::string(tag)};
}

void join_arcs(Graph& graph, const Graph& other) { join(graph, other); }

void join_arcs(Graph& graph, Graph&& other) { join(graph, std::move(other)); }

void set_name_from_lineage(Graph& graph, std::string_view name) {
    auto& lineage = graph.lineage;
    // With lineage {"sum:", "a", "b"} the name becomes "sum: a+b", and the tag is then dropped
    // from the lineage.
    if (lineage && !lineage->empty() && is_tag(lineage->front())) {
        std::string joined = lineage->front() + " ";
        for (std::size_t i = 1; i < lineage->size(); ++i) {
            if (i > 1) joined += '+';
            joined += (*lineage)[i];
        }
        graph.name = std::move(joined);
        lineage->erase(lineage->begin());
    }
    // A nonempty name given here overrides the one built from the lineage.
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
