#include "engine/inconsistency_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "text_chunks.hpp"

namespace engine {

namespace {

void add_component_heading(std::size_t number, Texts& texts) {
    texts.text.append("\n  Component ").append(std::to_string(number + 1)).append("\n  ");
    texts.text.append(12, '-');
    texts.break_line();
}

std::string section_heading(std::size_t width, std::string_view indent, std::string_view title) {
    const std::string rule = "  " + std::string(width, '-');
    return rule + "\n" + std::string(indent) + std::string(title) + "\n" + rule;
}

void append_node_numbers(std::string& text, const std::vector<std::size_t>& cycle,
                         std::size_t width) {
    std::string numbers;
    for (const std::size_t idx : cycle) {
        if (!numbers.empty()) numbers += '-';
        numbers += std::to_string(idx + 1);
    }
    my::append_padded(text, numbers, width);
}

// Zero of either sign counts with the positive values; a value that is not a number matches
// nothing, so its mark is "-".
int sign_class(double x) {
    if (std::isnan(x)) return 0;
    return x < 0 ? -1 : 1;
}

bool contradicts(double flow_diff, double projection_diff) {
    if (flow_diff > 0) return projection_diff < 0;
    if (flow_diff < 0) return projection_diff > 0;
    return projection_diff != 0;
}

// The cycle table of a tree; fails where a chord has no flow sum, its rows before written.
tl::expected<void, std::string> add_cycles(const SpanningTree& tree, Texts& texts) {
    std::string& text = texts.text;
    text.append("  ");
    my::append_padded(text, "cycle", 21);
    text.push_back(' ');
    my::append_padded(text, "sum", 6);
    texts.break_line();
    text.append("  ").append(21, '-').append(" ").append(6, '-');
    texts.break_line();
    for (std::size_t chord = 0; chord < tree.chords_idxs.size(); ++chord) {
        if (chord >= tree.chord_inconsistency.size()) {
            return tl::unexpected(std::string(kNoCycleSum));
        }
        const std::vector<std::size_t> cycle = tree.cycle(chord);
        if (cycle.empty()) continue;
        text.append("  ");
        append_node_numbers(text, cycle, 21);
        text.push_back(' ');
        my::append_padded(text, my::plain_number(my::round_to(tree.chord_inconsistency[chord], 2)),
                          6);
        texts.break_line();
    }
    return {};
}

void add_ordinal_preference(const OrdinalInconsistency& fit, Texts& texts) {
    std::string& text = texts.text;
    text.append("  ");
    my::append_padded(text, "flow", 9);
    text.append("  projection   sign");
    texts.break_line();
    text.append("  ").append(9, '-').append("  ").append(10, '-').append("   ").append(4, '-');
    texts.break_line();
    for (std::size_t i = 0; i < fit.flows.size(); ++i) {
        const double flow = my::round_to(fit.flows[i], 2);
        const double projection = my::round_to(fit.projections[i], 2);
        const bool agree = sign_class(flow) != 0 && sign_class(flow) == sign_class(projection);
        text.append("    ");
        my::append_padded(text, my::fmt_signed(flow), 7);
        text.push_back(' ');
        my::append_padded(text, my::fmt_signed(projection), 11);
        text.append("  ");
        my::append_padded(text, agree ? "+" : "-", 5);
        texts.break_line();
    }
}

void add_semantic_preference(const OrdinalInconsistency& fit, Texts& texts) {
    std::string& text = texts.text;
    text.append("   ");
    my::append_padded(text, "i", 3);
    text.push_back(' ');
    my::append_padded(text, "j", 3);
    text.push_back(' ');
    my::append_padded(text, "f-diff", 12);
    text.push_back(' ');
    my::append_padded(text, "p-diff", 12);
    text.push_back(' ');
    texts.break_line();
    texts.add("   --- ---      -------      -------");
    const std::size_t n = fit.flows.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double flow_diff = my::round_to(fit.flows[i] - fit.flows[j], 4);
            const double projection_diff = my::round_to(fit.projections[i] - fit.projections[j], 4);
            if (!contradicts(flow_diff, projection_diff)) continue;
            text.append("   ");
            my::append_padded(text, std::to_string(i + 1), 3);
            text.push_back(' ');
            my::append_padded(text, std::to_string(j + 1), 3);
            text.push_back(' ');
            my::append_padded(text, my::fixed(flow_diff, 4), 12);
            text.push_back(' ');
            my::append_padded(text, my::fixed(projection_diff, 4), 12);
            texts.break_line();
        }
    }
}

// A line costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerLine = 64;
// A chunk of report holds about this many lines.
constexpr std::size_t kLinesPerChunk = 8192;
// A part whose text may pass this many bytes is not held whole: it is written on the thread
// that sends, and sent as it grows. The weak semantic table of a component grows with the
// square of its arcs, and its cycles with its chords times its depth.
constexpr std::size_t kLargePartBytes = std::size_t{1} << 20;
// The width of a line of the fit tables, numbers of ordinary size assumed.
constexpr std::size_t kFitLineBytes = 48;

// Sends parts first .. end − 1, none of them large, in chunks of whole parts of about
// kLinesPerChunk lines as lines(k) estimates them, written side by side.
template <typename Lines, typename Write>
void send_small_parts(std::size_t first, std::size_t end, const Lines& lines, const Write& write,
                      my::OutputSink& sink) {
    const auto write_parts = [&](std::size_t from, std::size_t to, Texts& texts) {
        for (std::size_t k = from; k < to; ++k) write(k, texts);
    };
    send_parts_in_chunks(first, end, kLinesPerChunk, kEntriesPerLine, lines, write_parts, sink);
}

// Sends write(k, texts) for k = 0 .. count − 1 in order: a part whose text may pass
// kLargePartBytes by bytes(k), a bound, is sent as it is written; the others side by side.
template <typename Lines, typename Bytes, typename Write>
void send_parts(std::size_t count, const Lines& lines, const Bytes& bytes, const Write& write,
                my::OutputSink& sink) {
    std::size_t first = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (bytes(k) <= kLargePartBytes) continue;
        send_small_parts(first, k, lines, write, sink);
        Texts texts;
        texts.spill = &sink;
        write(k, texts);
        texts.send(sink);
        first = k + 1;
    }
    send_small_parts(first, count, lines, write, sink);
}

// The cycles section's components: those of two or more nodes up to the first whose table
// fails, each with its tree (none where it has none), and that failure.
struct CycleParts {
    std::vector<std::size_t> numbers;
    std::vector<const SpanningTree*> trees;
    std::optional<std::string> failure;
};

CycleParts cycle_parts(const Graph& graph, const Solution& solution) {
    CycleParts parts;
    for (std::size_t number = 0; number < graph.components.size(); ++number) {
        if (graph.components[number].size() < 2) continue;
        parts.numbers.push_back(number);
        const auto tree = solution.trees().find(number);
        parts.trees.push_back(tree == solution.trees().end() ? nullptr : &tree->second);
        if (tree == solution.trees().end()) {
            parts.failure = std::string(kNoTree);
            break;
        }
        if (tree->second.chord_inconsistency.size() < tree->second.chords_idxs.size()) {
            parts.failure = std::string(kNoCycleSum);
            break;
        }
    }
    return parts;
}

// Decimal digits of n.
std::size_t digits(std::size_t n) {
    std::size_t count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
}

// Sends the cycles section's parts; gives the failure of the last, which stops it.
tl::expected<void, std::string> send_cycles(const Graph& graph, const Solution& solution,
                                            my::OutputSink& sink) {
    const CycleParts parts = cycle_parts(graph, solution);
    const bool headings = graph.components.size() > 1;
    const auto lines = [&](std::size_t k) {
        return parts.trees[k] ? parts.trees[k]->chords_idxs.size() + 5 : std::size_t{3};
    };
    // A cycle passes each node of its component at most once, and back to its first.
    const std::size_t node_bytes = digits(graph.nodes.size()) + 1;
    const auto bytes = [&](std::size_t k) {
        if (!parts.trees[k]) return std::size_t{0};
        const std::size_t cycle_bytes =
            (graph.components[parts.numbers[k]].size() + 1) * node_bytes + kFitLineBytes;
        return lines(k) * cycle_bytes;
    };
    const auto write = [&](std::size_t k, Texts& texts) {
        if (headings) add_component_heading(parts.numbers[k], texts);
        const SpanningTree* tree = parts.trees[k];
        if (!tree) return;
        if (tree->chords_idxs.empty()) {
            texts.add("  No inconsistent cycles detected.");
        } else {
            // A failure is known beforehand: the part stops where it happens.
            (void)add_cycles(*tree, texts);
        }
    };
    send_parts(parts.numbers.size(), lines, bytes, write, sink);
    if (parts.failure) return tl::unexpected(*parts.failure);
    return {};
}

// Sends one fit section: per component its heading (when more than one was solved) and
// what add(fit, texts) writes, a table of at most rows(arcs) rows for a component of that
// many arcs.
template <typename Add, typename Rows>
void send_fits(const Solution& solution, const Add& add, const Rows& rows, my::OutputSink& sink) {
    std::vector<std::pair<std::size_t, const OrdinalInconsistency*>> fits;
    fits.reserve(solution.fits().size());
    for (const auto& [number, fit] : solution.fits()) fits.emplace_back(number, &fit);
    // The two fit sections label components only when more than one was solved, unlike the
    // cycles section, which counts single-node components too.
    const bool headings = fits.size() > 1;
    const auto lines = [&](std::size_t k) { return fits[k].second->flows.size() + 5; };
    const auto bytes = [&](std::size_t k) {
        const std::size_t arcs = fits[k].second->flows.size();
        // More rows than a part may hold bytes: large, whatever the rows' width.
        if (arcs > kLargePartBytes) return kLargePartBytes + 1;
        return (rows(arcs) + 5) * kFitLineBytes;
    };
    const auto write = [&](std::size_t k, Texts& texts) {
        if (headings) add_component_heading(fits[k].first, texts);
        add(*fits[k].second, texts);
    };
    send_parts(fits.size(), lines, bytes, write, sink);
}

void add_semantic_section(const OrdinalInconsistency& fit, Texts& texts) {
    if (fit.has_semantic_preference_violation()) {
        add_semantic_preference(fit, texts);
    } else {
        texts.add("\n   No weak semantic preference violence detected.\n");
    }
}

// Rows of the ordinal table, one per arc, and at most of the semantic one, one per pair.
std::size_t arc_rows(std::size_t arcs) { return arcs; }
std::size_t pair_rows(std::size_t arcs) {
    return arcs * (arcs - std::min(arcs, std::size_t{1})) / 2;
}

}  // namespace

tl::expected<void, std::string> display_inconsistency_by_cycles(const SpanningTree& tree,
                                                                my::OutputSink& sink) {
    Texts texts;
    auto added = add_cycles(tree, texts);
    texts.send(sink);
    return added;
}

void ordinal_preference(const OrdinalInconsistency& fit, my::OutputSink& sink) {
    Texts texts;
    add_ordinal_preference(fit, texts);
    texts.send(sink);
}

void semantic_preference(const OrdinalInconsistency& fit, my::OutputSink& sink) {
    Texts texts;
    add_semantic_preference(fit, texts);
    texts.send(sink);
}

tl::expected<void, std::string> display_flow_analysis(const Graph& graph, const FlowArgs& args,
                                                      my::OutputSink& sink,
                                                      const Solution& solution) {
    if (!args.flow_analysis) return {};

    sink.emit(fmt::format("\n{}", section_heading(28, "    ", "Inconsistency by cycles:")));
    if (auto cycles = send_cycles(graph, solution, sink); !cycles) return cycles;
    sink.emit("\n");

    sink.emit(section_heading(28, "     ", "Ordinal preference:"));
    send_fits(solution, add_ordinal_preference, arc_rows, sink);
    sink.emit("\n");

    sink.emit(section_heading(36, "   ", "Weak semantic preference violation:"));
    send_fits(solution, add_semantic_section, pair_rows, sink);
    return {};
}

}  // namespace engine
