#include "engine/report.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "engine/potentials.hpp"
#include "my/numbers.hpp"
#include "parallel.hpp"
#include "parallel_sort.hpp"
#include "text_chunks.hpp"

namespace engine {

namespace {

void write_isolated(const Graph& graph, Texts& texts) {
    std::vector<bool> active(graph.nodes.size(), false);
    for (const std::size_t idx : graph.active) {
        if (idx < active.size()) active[idx] = true;
    }
    if (std::all_of(active.begin(), active.end(), [](bool a) { return a; })) return;

    texts.add("\n    List of izolated nodes:\n    " + std::string(28, '-'));
    texts.add("  " + my::pad_left("idx", 6) + " " + my::pad_left("node", 10) + " " +
              my::pad_left("status", 12));
    texts.add("  " + my::pad_left(std::string(4, '-'), 6) + " " + std::string(10, '-') + " " +
              std::string(12, '-'));
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]) continue;
        std::string& text = texts.text;
        text.append("     ");
        const fmt::format_int index(i + 1);
        my::append_padded(text, std::string_view(index.data(), index.size()), 3);
        text.push_back(' ');
        my::append_padded(text, graph.nodes[i].name, 10);
        text.push_back(' ');
        my::append_padded(text, "izolated", 12);
        texts.break_line();
    }
}

// A node in a ranked order, with the key it is ranked by kept beside it, so that comparisons
// do not reach into the nodes themselves.
struct Ranked {
    double potential;
    const Node* node;
};

// The component's nodes ranked by potential, descending or ascending, into `ranked`, a buffer
// that serves one component after another. The key is the node's own potential, not the
// stretched one, and the sort is stable so equal potentials keep ascending node index.
void rank_nodes(const Graph& graph, const Component& component, bool descending,
                std::vector<Ranked>& ranked) {
    ranked.clear();
    for (const std::size_t i : component) {
        ranked.push_back({graph.nodes[i].potential, &graph.nodes[i]});
    }
    if (descending) {
        parallel_stable_sort(
            ranked, [](const Ranked& a, const Ranked& b) { return a.potential > b.potential; });
    } else {
        parallel_stable_sort(
            ranked, [](const Ranked& a, const Ranked& b) { return a.potential < b.potential; });
    }
}

// Appends a node's row of the ranking report, with its line break, to `text`.
void append_ranking_row(std::string& text, const Node& node, const PotentialStretch& stretch) {
    text.append("     ");
    const fmt::format_int index(node.idx + 1);
    my::append_padded(text, std::string_view(index.data(), index.size()), 2);
    text.push_back(' ');
    my::append_padded(text, node.name, 8);
    text.append("   ");
    append_four_decimals(text, stretch(node), 8);
    text.append("  ");
    append_four_decimals(text, node.weight, 8);
    text.push_back('\n');
}

// A row costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerRow = 64;
// A chunk of report holds about this many rows.
constexpr std::size_t kRowsPerChunk = 8192;
// A small component's header and angle count as this many rows in a chunk.
constexpr std::size_t kRowsPerComponentText = 4;
constexpr std::size_t kRowsAhead = 8;

// Writes the rows of the nodes node_at(first) to node_at(last − 1).
template <typename NodeAt>
void write_rows(std::size_t first, std::size_t last, const NodeAt& node_at,
                const PotentialStretch& stretch, Texts& texts) {
    for (std::size_t k = first; k < last; ++k) {
        // A ranked order visits the nodes out of place: the node some rows ahead is fetched
        // while this one is written.
        if (k + kRowsAhead < last) __builtin_prefetch(&node_at(k + kRowsAhead));
        append_ranking_row(texts.text, node_at(k), stretch);
        texts.note_break();
    }
}

// Sends the rows of the nodes node_at(0) to node_at(rows − 1) in chunks.
template <typename NodeAt>
void send_rows(std::size_t rows, const NodeAt& node_at, const PotentialStretch& stretch,
               my::OutputSink& sink) {
    const auto write = [&](std::size_t chunk, Texts& texts) {
        const std::size_t first = chunk * kRowsPerChunk;
        write_rows(first, std::min(rows, first + kRowsPerChunk), node_at, stretch, texts);
    };
    send_chunks((rows + kRowsPerChunk - 1) / kRowsPerChunk, kEntriesPerRow * rows, write, sink);
}

// The two lines above every component's rows: the column heads and their rules.
const std::string& column_heads() {
    static const std::string heads = "    idx " + my::pad_left("node", 8) + "  " +
                                     my::pad_left("potential", 9) + " " +
                                     my::pad_left("weights", 9);
    return heads;
}
constexpr std::string_view kColumnRules = "    ---   ------  ---------   -------";

// The node of each row when the rows are in node index order: straight from the component.
auto in_node_order(const Graph& graph, const Component& component) {
    return [&nodes = graph.nodes, &component](std::size_t k) -> const Node& {
        return nodes[component[k]];
    };
}

// The report of a graph's components, each ranking followed by the component's angle when it
// has one. A run of components small enough for a chunk is cut into chunks of whole
// components, written side by side; a larger component is sent alone, its rows in chunks.
class ComponentReport {
  public:
    ComponentReport(const Graph& graph, const GraphCosmeticsArgs& options, my::OutputSink& sink)
        : graph_(graph), options_(options), stretch_(graph, options), sink_(sink) {}

    void send() {
        const std::vector<Component>& components = graph_.components;
        for (std::size_t number = 0; number < components.size();) {
            if (components[number].size() > kRowsPerChunk) {
                send_large(number++);
                continue;
            }
            // The run of small components from `number`, in chunks of whole components.
            std::size_t end = number;
            while (end < components.size() && components[end].size() <= kRowsPerChunk) ++end;
            send_parts_in_chunks(
                number, end, kRowsPerChunk, kEntriesPerRow,
                [&](std::size_t k) { return components[k].size() + kRowsPerComponentText; },
                [&](std::size_t from, std::size_t to, Texts& texts) {
                    write_small(from, to, texts);
                },
                sink_);
            number = end;
        }
    }

  private:
    // The component's angle, if it has one.
    const double* angle(std::size_t number) const {
        const auto found = graph_.inc_angles.find(number);
        return found == graph_.inc_angles.end() ? nullptr : &found->second;
    }

    void write_head(std::size_t number, Texts& texts) const {
        if (graph_.components.size() > 1) {
            fmt::format_to(std::back_inserter(texts.text),
                           "\n    Component {} (ranking)\n    {:-<33}", number + 1, "");
            texts.break_line();
        }
        texts.add(column_heads());
        texts.add(kColumnRules);
    }

    static void write_angle(const double* angle, Texts& texts) {
        if (!angle) return;
        texts.text.append("    inc. ").append(my::plain_number(*angle)).append(" (deg)");
        texts.break_line();
    }

    bool ranked() const { return options_.sort_output || options_.reverse_sort_output; }

    // Writes the components first .. last − 1 whole, the single nodes among them skipped.
    void write_small(std::size_t first, std::size_t last, Texts& texts) const {
        std::vector<Ranked> ranked;
        // The angles are kept by component number: one walk through them, beside the
        // components.
        auto angle = graph_.inc_angles.lower_bound(first);
        for (std::size_t number = first; number < last; ++number) {
            const Component& component = graph_.components[number];
            if (component.size() < 2) continue;
            while (angle != graph_.inc_angles.end() && angle->first < number) ++angle;
            write_head(number, texts);
            if (this->ranked()) {
                rank_nodes(graph_, component, options_.sort_output, ranked);
                const auto node_at = [&](std::size_t k) -> const Node& { return *ranked[k].node; };
                write_rows(0, ranked.size(), node_at, stretch_, texts);
            } else {
                write_rows(0, component.size(), in_node_order(graph_, component), stretch_, texts);
            }
            const bool has_angle = angle != graph_.inc_angles.end() && angle->first == number;
            write_angle(has_angle ? &angle->second : nullptr, texts);
        }
    }

    void send_large(std::size_t number) {
        Texts texts;
        write_head(number, texts);
        texts.send(sink_);
        const Component& component = graph_.components[number];
        if (ranked()) {
            std::vector<Ranked> ranked;
            rank_nodes(graph_, component, options_.sort_output, ranked);
            const auto node_at = [&](std::size_t k) -> const Node& { return *ranked[k].node; };
            send_rows(ranked.size(), node_at, stretch_, sink_);
        } else {
            send_rows(component.size(), in_node_order(graph_, component), stretch_, sink_);
        }
        write_angle(angle(number), texts);
        texts.send(sink_);
    }

    const Graph& graph_;
    const GraphCosmeticsArgs& options_;
    const PotentialStretch stretch_;
    my::OutputSink& sink_;
};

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
        return tl::unexpected(std::string(kNaNPotential));
    }

    Texts isolated;
    write_isolated(graph, isolated);
    isolated.send(sink);
    ComponentReport(graph, options, sink).send();
    return {};
}

}  // namespace engine
