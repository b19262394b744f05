#include "engine/report.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/potentials.hpp"
#include "my/numbers.hpp"
#include "parallel.hpp"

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

// A node in report order, with the key it is ranked by kept beside it, so that comparisons
// do not reach into the nodes themselves.
struct Ranked {
    double potential;
    const Node* node;
};

// The component's nodes in report order. The key is the node's own potential, not the
// stretched one, and the sort is stable so equal potentials keep ascending node index.
std::vector<Ranked> ranked_nodes(const Graph& graph, const Component& component,
                                 const GraphCosmeticsArgs& options) {
    std::vector<Ranked> ranked;
    ranked.reserve(component.size());
    for (const std::size_t i : component) {
        ranked.push_back({graph.nodes[i].potential, &graph.nodes[i]});
    }
    if (options.sort_output) {
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.potential > b.potential;
        });
    } else if (options.reverse_sort_output) {
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.potential < b.potential;
        });
    }
    return ranked;
}

// Writes a node's row of the ranking report into `row`, reusing its room.
void write_ranking_row(std::string& row, const Node& node, const PotentialStretch& stretch) {
    row.clear();
    row.append("     ");
    const fmt::format_int index(node.idx + 1);
    my::append_padded(row, std::string_view(index.data(), index.size()), 2);
    row.push_back(' ');
    my::append_padded(row, node.name, 8);
    row.append("   ");
    append_four_decimals(row, stretch(node), 8);
    row.append("  ");
    append_four_decimals(row, node.weight, 8);
}

// A row costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerRow = 64;
// Rows are made a block at a time, on several threads for a large component, and sent in
// order: a component may hold millions of rows, and a block keeps only some of them at once.
// Each row's text is reused from block to block and copied when sent, so that memory is
// taken and given back on the same thread.
constexpr std::size_t kRowsPerBlock = std::size_t{1} << 16;

void emit_component(const Graph& graph, std::size_t number, const GraphCosmeticsArgs& options,
                    const PotentialStretch& stretch, my::OutputSink& sink) {
    if (graph.components.size() > 1) {
        sink.emit("\n    Component " + std::to_string(number + 1) + " (ranking)\n    " +
                  std::string(33, '-'));
    }
    sink.emit("    idx " + my::pad_left("node", 8) + "  " + my::pad_left("potential", 9) + " " +
              my::pad_left("weights", 9));
    sink.emit("    ---   ------  ---------   -------");
    const std::vector<Ranked> nodes = ranked_nodes(graph, graph.components[number], options);
    std::vector<std::string> rows;
    for (std::size_t first = 0; first < nodes.size(); first += kRowsPerBlock) {
        rows.resize(std::min(kRowsPerBlock, nodes.size() - first));
        parallel_for(static_cast<std::ptrdiff_t>(rows.size()), kEntriesPerRow * rows.size(),
                     [&](std::ptrdiff_t k) {
                         const auto row = static_cast<std::size_t>(k);
                         write_ranking_row(rows[row], *nodes[first + row].node, stretch);
                     });
        for (const std::string& row : rows) {
            // With room for the line break a sink adds.
            std::string line;
            line.reserve(row.size() + 1);
            line.append(row);
            sink.emit(std::move(line));
        }
    }
    if (const auto angle = graph.inc_angles.find(number); angle != graph.inc_angles.end()) {
        sink.emit("    inc. " + my::plain_number(angle->second) + " (deg)");
    }
}

}  // namespace

void append_four_decimals(std::string& row, double x, std::size_t width) {
    my::append_rounded(row, x, 4, width);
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
