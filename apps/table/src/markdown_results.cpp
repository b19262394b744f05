#include "table/markdown_results.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "my/table.hpp"
#include "table/weight_reports.hpp"

namespace table {

namespace {

constexpr std::string_view kFence = "```";
const std::string kFenceAndEmptyLine = "```\n";

std::string table_row(const std::string& first, std::size_t width,
                      const std::vector<std::string>& cells) {
    std::string row = "| " + my::pad_right(first, width);
    for (const auto& cell : cells) row += " | " + cell;
    return row + " |";
}

std::string value_cell(const Value& value) {
    return my::pad_left(value ? my::fixed(*value, 2) : std::string("*"), 7);
}

std::vector<std::string> value_cells(const Values& values) {
    std::vector<std::string> cells;
    for (const auto& value : values) cells.push_back(value_cell(value));
    return cells;
}

// Heading and rule rows over the given criteria.
void heading_rows(const std::vector<const Criterion*>& criteria, std::size_t width,
                  my::OutputSink& sink) {
    std::vector<std::string> names;
    std::vector<std::string> rules;
    for (const auto* criterion : criteria) {
        names.push_back(my::pad_left(criterion->name, 7));
        rules.emplace_back(7, '-');
    }
    sink.emit(table_row("Subject", width, names));
    sink.emit(table_row(std::string(width, '-'), width, rules));
}

tl::expected<void, std::string> save_as_markdown(bool criteria, const Analysis& analysis,
                                                 const FlowNorms& flow_norms,
                                                 const engine::TableArgs& args,
                                                 const AnalysisOutput& output, my::OutputSink& sink,
                                                 const engine::Graph& joined,
                                                 const std::string& path) {
    const std::string_view kind = criteria ? "criteria" : "subjects";
    const std::string_view title = criteria ? "Criteria" : "Subjects";
    sink.emit(fmt::format("# Table: {} — method: *{}*\n", analysis.name(), output.method));
    markdown_display_source_table_by_rows(analysis, sink);
    if (!analysis.exclusions.empty()) {
        markdown_display_table_by_rows(analysis, sink);
        sink.emit("#### Exclusions\n");
        sink.emit(std::string(kFence));
        display_exclusions(analysis, sink);
        sink.emit(kFenceAndEmptyLine);
    }
    sink.emit(fmt::format("## Initial {} weights\n", kind));
    sink.emit(std::string(kFence));
    if (criteria) {
        print_initial_weights(output.criteria_input_weights, output.criteria_weights,
                              args.normalization, kind, "crit", sink);
    } else {
        print_initial_weights(output.subjects_input_weights, output.subjects_weights,
                              args.normalization, kind, "subj", sink);
    }
    sink.emit(kFenceAndEmptyLine);
    if (flow_norms) {
        std::vector<std::string> names;
        if (criteria) {
            for (const auto& criterion : analysis.table.criteria) {
                if (analysis.exclusions.criterion_ok(criterion.index))
                    names.push_back(criterion.name);
            }
        } else {
            for (const auto& subject : analysis.table.subjects) {
                if (analysis.exclusions.subject_ok(subject.index)) names.push_back(subject.name);
            }
        }
        sink.emit(fmt::format("## {} flow norms\n", title));
        sink.emit(std::string(kFence));
        print_flow_norm_block(names, *flow_norms, fmt::format("\n {} flow norm:", title),
                              criteria ? "criterion" : "subject", sink);
        sink.emit(kFenceAndEmptyLine);
    }
    if (criteria) {
        warnings_criteria_flow_norm_with_weights(output, flow_norms, sink);
    } else {
        warnings_subjects_flow_norm_with_weights(output, flow_norms, sink);
    }
    sink.emit("## Results\n");
    sink.emit(std::string(kFence));
    const std::string line(35, '-');
    sink.emit(fmt::format("\n  {}\n  Project: {}\n  {}\n", line, joined.name, line));
    auto printed = criteria ? print_subjects_potentials_and_weights(output, args, sink)
                            : print_criteria_potentials_and_weights(output, args, sink);
    if (!printed) return printed;
    sink.emit(kFenceAndEmptyLine);
    sink.emit("## Parameters\n");
    sink.emit(std::string(kFence));
    sink.emit(fmt::format("\n{}\n", args.fmt()));
    sink.emit(kFenceAndEmptyLine);
    sink.emit("## Saved to\n");
    sink.emit(fmt::format("\nSaved to: {}", my::utf8_lossy(path)));
    return {};
}

}  // namespace

std::string create_output_markdown_file(const std::string& folder, const std::string& table_file) {
    const auto stem = std::filesystem::path(table_file).stem().string();
    return (std::filesystem::path(folder) / (stem + ".results.md")).string();
}

tl::expected<void, std::string> criteria_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path) {
    return save_as_markdown(true, analysis, flow_norms, args, output, sink, joined, path);
}

tl::expected<void, std::string> subjects_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path) {
    return save_as_markdown(false, analysis, flow_norms, args, output, sink, joined, path);
}

void markdown_display_source_table_by_rows(const Analysis& analysis, my::OutputSink& sink) {
    const auto& table = analysis.table;
    std::size_t width = 9;
    for (const auto& subject : table.subjects) width = std::max(width, subject.name.size());
    std::vector<const Criterion*> criteria;
    for (const auto& criterion : table.criteria) criteria.push_back(&criterion);
    sink.emit("## Source table\n");
    sink.emit(fmt::format("\n#### Source table: {}\n", table.name));
    sink.emit(kFenceAndEmptyLine);
    heading_rows(criteria, width, sink);
    for (const auto& subject : table.subjects) {
        const auto row = table.subject_rows.find(subject.name);
        if (row == table.subject_rows.end()) continue;
        sink.emit(table_row(subject.name, width, value_cells(row->second)));
    }
    sink.emit(kFenceAndEmptyLine);
    sink.emit("");
}

void markdown_display_table_by_rows(const Analysis& analysis, my::OutputSink& sink) {
    const auto& table = analysis.table;
    const auto& exclusions = analysis.exclusions;
    std::size_t width = 0;
    for (const auto& subject : table.subjects) {
        if (exclusions.subject_ok(subject.index)) width = std::max(width, subject.name.size());
    }
    std::vector<const Criterion*> criteria;
    for (const auto& criterion : table.criteria) {
        if (exclusions.criterion_ok(criterion.index)) criteria.push_back(&criterion);
    }
    sink.emit("## Table with exclusions\n");
    sink.emit(fmt::format("\n#### Filtered table: {}\n", table.name));
    sink.emit(std::string(kFence));
    heading_rows(criteria, width, sink);
    for (const auto& subject : table.subjects) {
        if (!exclusions.subject_ok(subject.index)) continue;
        const auto row = analysis.subject_row(subject.name);
        if (!row) continue;
        sink.emit(table_row(subject.name, width, value_cells(*row)));
    }
    sink.emit(std::string(kFence));
    sink.emit("");
}

}  // namespace table
