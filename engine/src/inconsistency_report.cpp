#include "engine/inconsistency_report.hpp"

#include <cmath>

#include <fmt/format.h>

#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace engine {

namespace {

std::string component_heading(std::size_t number) {
    return "\n  Component " + std::to_string(number + 1) + "\n  " + std::string(12, '-');
}

std::string section_heading(std::size_t width, std::string_view indent, std::string_view title) {
    const std::string rule = "  " + std::string(width, '-');
    return rule + "\n" + std::string(indent) + std::string(title) + "\n" + rule;
}

std::string joined_node_numbers(const std::vector<std::size_t>& cycle) {
    std::string text;
    for (const std::size_t idx : cycle) {
        if (!text.empty()) text += '-';
        text += std::to_string(idx + 1);
    }
    return text;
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

}  // namespace

tl::expected<void, std::string> display_inconsistency_by_cycles(const SpanningTree& tree,
                                                                my::OutputSink& sink) {
    sink.emit("  " + my::pad_left("cycle", 21) + " " + my::pad_left("sum", 6));
    sink.emit("  " + std::string(21, '-') + " " + std::string(6, '-'));
    for (std::size_t chord = 0; chord < tree.chords_idxs.size(); ++chord) {
        if (chord >= tree.chord_inconsistency.size()) {
            return tl::unexpected(std::string("Getting inc of 'chord_inconsistency'"));
        }
        const std::vector<std::size_t> cycle = tree.cycle(chord);
        if (cycle.empty()) continue;
        sink.emit(
            "  " + my::pad_left(joined_node_numbers(cycle), 21) + " " +
            my::pad_left(my::plain_number(my::round_to(tree.chord_inconsistency[chord], 2)), 6));
    }
    return {};
}

void ordinal_preference(const OrdinalInconsistency& fit, my::OutputSink& sink) {
    sink.emit("  " + my::pad_left("flow", 9) + "  projection   sign");
    sink.emit("  " + std::string(9, '-') + "  " + std::string(10, '-') + "   " +
              std::string(4, '-'));
    for (std::size_t i = 0; i < fit.flows.size(); ++i) {
        const double flow = my::round_to(fit.flows[i], 2);
        const double projection = my::round_to(fit.projections[i], 2);
        const bool agree = sign_class(flow) != 0 && sign_class(flow) == sign_class(projection);
        sink.emit("    " + my::pad_left(my::fmt_signed(flow), 7) + " " +
                  my::pad_left(my::fmt_signed(projection), 11) + "  " +
                  my::pad_left(agree ? "+" : "-", 5));
    }
}

void semantic_preference(const OrdinalInconsistency& fit, my::OutputSink& sink) {
    sink.emit("   " + my::pad_left("i", 3) + " " + my::pad_left("j", 3) + " " +
              my::pad_left("f-diff", 12) + " " + my::pad_left("p-diff", 12) + " ");
    sink.emit("   --- ---      -------      -------");
    const std::size_t n = fit.flows.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double flow_diff = my::round_to(fit.flows[i] - fit.flows[j], 4);
            const double projection_diff = my::round_to(fit.projections[i] - fit.projections[j], 4);
            if (!contradicts(flow_diff, projection_diff)) continue;
            sink.emit("   " + my::pad_left(std::to_string(i + 1), 3) + " " +
                      my::pad_left(std::to_string(j + 1), 3) + " " +
                      my::pad_left(my::fixed(flow_diff, 4), 12) + " " +
                      my::pad_left(my::fixed(projection_diff, 4), 12));
        }
    }
}

tl::expected<void, std::string> display_flow_analysis(const Graph& graph, const FlowArgs& args,
                                                      my::OutputSink& sink,
                                                      const Solution& solution) {
    if (!args.flow_analysis) return {};

    sink.emit(fmt::format("\n{}", section_heading(28, "    ", "Inconsistency by cycles:")));
    for (std::size_t number = 0; number < graph.components.size(); ++number) {
        if (graph.components[number].size() < 2) continue;
        if (graph.components.size() > 1) sink.emit(component_heading(number));
        const auto tree = solution.trees.find(number);
        if (tree == solution.trees.end()) return tl::unexpected(std::string("Get tree"));
        if (tree->second.chords_idxs.empty()) {
            sink.emit("  No inconsistent cycles detected.");
        } else if (auto table = display_inconsistency_by_cycles(tree->second, sink); !table) {
            return table;
        }
    }
    sink.emit("\n");

    // The two fit sections label components only when more than one was solved, unlike the
    // cycles section, which counts single-node components too.
    const bool headings = solution.fits.size() > 1;
    sink.emit(section_heading(28, "     ", "Ordinal preference:"));
    for (const auto& [number, fit] : solution.fits) {
        if (headings) sink.emit(component_heading(number));
        ordinal_preference(fit, sink);
    }
    sink.emit("\n");

    sink.emit(section_heading(36, "   ", "Weak semantic preference violation:"));
    for (const auto& [number, fit] : solution.fits) {
        if (headings) sink.emit(component_heading(number));
        if (fit.has_semantic_preference_violation()) {
            semantic_preference(fit, sink);
        } else {
            sink.emit("\n   No weak semantic preference violence detected.\n");
        }
    }
    return {};
}

}  // namespace engine
