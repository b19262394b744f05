#include "engine/report.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/potentials.hpp"
#include "my/numbers.hpp"

namespace engine {

namespace {

void emit_isolated(const Graph& graph, my::OutputSink& sink) {
    std::vector<bool> active(graph.nodes.size(), false);
    for (const std::size_t idx : graph.active) {
        if (idx < active.size()) active[idx] = true;
    }
    if (std::all_of(active.begin(), active.end(), [](bool a) { return a; })) return;

    sink.emit("\n    List of izolated nodes:\n    " + std::string(28, '-'));
    sink.emit("  " + my::pad_left("idx", 6) + " " + my::pad_left("node", 10) + " " +
              my::pad_left("status", 12));
    sink.emit("  " + my::pad_left(std::string(4, '-'), 6) + " " + std::string(10, '-') + " " +
              std::string(12, '-'));
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]) continue;
        sink.emit("     " + my::pad_left(std::to_string(i + 1), 3) + " " +
                  my::pad_left(graph.nodes[i].name, 10) + " " + my::pad_left("izolated", 12));
    }
}

// The component's nodes in report order. The key is the node's own potential, not the
// stretched one, and the sort is stable so equal potentials keep ascending node index.
std::vector<const Node*> ranked_nodes(const Graph& graph, const Component& component,
                                      const GraphCosmeticsArgs& options) {
    std::vector<const Node*> rows;
    rows.reserve(component.size());
    for (const std::size_t i : component) rows.push_back(&graph.nodes[i]);
    if (options.sort_output) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Node* a, const Node* b) { return a->potential > b->potential; });
    } else if (options.reverse_sort_output) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Node* a, const Node* b) { return a->potential < b->potential; });
    }
    return rows;
}

void emit_component(const Graph& graph, std::size_t number, const GraphCosmeticsArgs& options,
                    const PotentialStretch& stretch, my::OutputSink& sink) {
    if (graph.components.size() > 1) {
        sink.emit("\n    Component " + std::to_string(number + 1) + " (ranking)\n    " +
                  std::string(33, '-'));
    }
    sink.emit("    idx " + my::pad_left("node", 8) + "  " + my::pad_left("potential", 9) + " " +
              my::pad_left("weights", 9));
    sink.emit("    ---   ------  ---------   -------");
    for (const Node* node : ranked_nodes(graph, graph.components[number], options)) {
        // A component may hold millions of rows: each is built in one text, with room for
        // the line break a sink adds.
        std::string row;
        row.reserve(64);
        row.append("     ");
        const fmt::format_int index(node->idx + 1);
        my::append_padded(row, std::string_view(index.data(), index.size()), 2);
        row.push_back(' ');
        my::append_padded(row, node->name, 8);
        row.append("   ");
        append_four_decimals(row, stretch(*node), 8);
        row.append("  ");
        append_four_decimals(row, node->weight, 8);
        sink.emit(std::move(row));
    }
    if (const auto angle = graph.inc_angles.find(number); angle != graph.inc_angles.end()) {
        sink.emit("    inc. " + my::plain_number(angle->second) + " (deg)");
    }
}

}  // namespace

void append_four_decimals(std::string& row, double x, std::size_t width) {
    my::append_fixed(row, my::round_to(x, 4), 4, width);
}

tl::expected<void, std::string> display_results(const Graph& graph,
                                                const GraphCosmeticsArgs& options,
                                                my::OutputSink& sink) {
    const std::string rule = "  " + std::string(35, '-');
    sink.emit("\n" + rule + "\n  Project: " + graph.name + "\n" + rule);

    if (std::any_of(graph.nodes.begin(), graph.nodes.end(),
                    [](const Node& node) { return std::isnan(node.potential); })) {
        return tl::unexpected(std::string("Can't operate with NaN values of potential"));
    }

    emit_isolated(graph, sink);

    const PotentialStretch stretch(graph, options);
    for (std::size_t number = 0; number < graph.components.size(); ++number) {
        if (graph.components[number].size() > 1) {
            emit_component(graph, number, options, stretch, sink);
        }
    }
    return {};
}

}  // namespace engine
