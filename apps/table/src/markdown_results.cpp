/*
 * Writes the results of a by-criteria or by-subjects run as a Markdown document through an output
 * sink. save_as_markdown emits, in order, the title and tables, one side's initial weights and
 * flow norms, the method's results under the joined graph's name, and the parameters and saved
 * path. Each section is a heading and a fenced block, opened by open_block and closed by
 * close_block. Table rows are built from table_row and value_cell.
 */
#include "table/markdown_results.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "table/weight_reports.hpp"

#include "side.hpp"

namespace table {

namespace {

constexpr std::string_view kFence = "```";
const std::string kFenceAndEmptyLine = "```\n";

// The first cell is padded to `width`, then each cell follows " | ": first "A" and cells {"x",
// "y"} give "| " plus the padded "A", then " | x | y |".
std::string table_row(const std::string& first, std::size_t width,
                      const std::vector<std::string>& cells) {
    std::string row = "| " + my::pad_right(first, width);
    for (const auto& cell : cells) row += " | " + cell;
    return row + " |";
}

// A missing value shows as "*", a present one with 2 decimals, either padded on the left to 7
// characters, so 3.14159 gives "   3.14".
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
        // Each rule is 7 dashes, the width value cells are padded to.
        rules.emplace_back(7, '-');
    }
    sink.emit(table_row("Subject", width, names));
    sink.emit(table_row(std::string(width, '-'), width, rules));
}

// A block of the file: its heading, then the fence; `close_block` ends it.
void open_block(std::string_view heading, my::OutputSink& sink) {
    sink.emit(std::string(heading));
    sink.emit(std::string(kFence));
}

// The trailing line break leaves an empty line after the closing fence.
void close_block(my::OutputSink& sink) { sink.emit(kFenceAndEmptyLine); }

// The title, the table as read and, with exclusions, the table without them and the list.
void write_tables(const Analysis& analysis, const AnalysisOutput& output, my::OutputSink& sink) {
    sink.emit(fmt::format("# Table: {} — method: *{}*\n", analysis.name(), output.method));
    markdown_display_source_table_by_rows(analysis, sink);
    // With no exclusions only the source table is written; otherwise the filtered table and the
    // exclusion list follow.
    if (analysis.exclusions.empty()) return;
    markdown_display_table_by_rows(analysis, sink);
    open_block("#### Exclusions\n", sink);
    display_exclusions(analysis, sink);
    close_block(sink);
}

// The initial weights and, when there are any, the flow norms of the side whose graphs the
// method joined, then the warning on the two together.
template <typename Side>
void write_inputs(const Analysis& analysis, const FlowNorms& flow_norms,
                  const engine::TableArgs& args, const AnalysisOutput& output,
                  my::OutputSink& sink) {
    open_block(fmt::format("## Initial {} weights\n", Side::plural), sink);
    print_initial_weights(output.*Side::input_weights, output.*Side::weights, args.normalization,
                          Side::plural, Side::column, sink);
    close_block(sink);
    // The flow-norm block appears only when the side has flow norms, but the warning is always
    // called and decides for itself whether to write.
    if (flow_norms) {
        open_block(fmt::format("## {} flow norms\n", Side::title), sink);
        print_flow_norm_block(included_names<Side>(analysis.table, analysis.exclusions),
                              *flow_norms, Side::flow_norm_title, Side::singular, sink);
        close_block(sink);
    }
    Side::warn_flow_norm(output, flow_norms, sink);
}

// The potentials and weights the method gave the side across. Fails, with the block left
// open, when the potentials cannot be stretched onto the x range.
template <typename Side>
tl::expected<void, std::string> write_results(const engine::TableArgs& args,
                                              const AnalysisOutput& output,
                                              const engine::Graph& joined, my::OutputSink& sink) {
    open_block("## Results\n", sink);
    const std::string line(35, '-');
    sink.emit(fmt::format("\n  {}\n  Project: {}\n  {}\n", line, joined.name, line));
    // On failure the block stays open and the parameters and saved path are not written.
    if (auto printed = Side::print_results(output, args, sink); !printed) return printed;
    close_block(sink);
    return {};
}

void write_parameters(const engine::TableArgs& args, const std::string& path,
                      my::OutputSink& sink) {
    open_block("## Parameters\n", sink);
    sink.emit(fmt::format("\n{}\n", args.fmt()));
    close_block(sink);
    sink.emit("## Saved to\n");
    sink.emit(fmt::format("\nSaved to: {}", my::utf8_lossy(path)));
}

template <typename Side>
tl::expected<void, std::string> save_as_markdown(const Analysis& analysis,
                                                 const FlowNorms& flow_norms,
                                                 const engine::TableArgs& args,
                                                 const AnalysisOutput& output, my::OutputSink& sink,
                                                 const engine::Graph& joined,
                                                 const std::string& path) {
    write_tables(analysis, output, sink);
    write_inputs<Side>(analysis, flow_norms, args, output, sink);
    if (auto written = write_results<Side>(args, output, joined, sink); !written) return written;
    write_parameters(args, path, sink);
    return {};
}

}  // namespace

// The results file is put in `folder` and named after the table file's stem: "data/cars.csv" with
// folder "out" gives "out/cars.results.md"; only the last extension is dropped, so "a.b.txt" gives
// "a.b.results.md".
std::string create_output_markdown_file(const std::string& folder, const std::string& table_file) {
    const auto stem = std::filesystem::path(table_file).stem().string();
    return (std::filesystem::path(folder) / (stem + ".results.md")).string();
}

tl::expected<void, std::string> criteria_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path) {
    return save_as_markdown<CriteriaSide>(analysis, flow_norms, args, output, sink, joined, path);
}

tl::expected<void, std::string> subjects_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path) {
    return save_as_markdown<SubjectsSide>(analysis, flow_norms, args, output, sink, joined, path);
}

void markdown_display_source_table_by_rows(const Analysis& analysis, my::OutputSink& sink) {
    const auto& table = analysis.table;
    // The subject column is at least 9 wide and widens to the longest subject name; every subject
    // and criterion is shown, excluded or not.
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
        // A subject without a row in the table is skipped.
        if (row == table.subject_rows.end()) continue;
        sink.emit(table_row(subject.name, width, value_cells(row->second)));
    }
    sink.emit(kFenceAndEmptyLine);
    sink.emit("");
}

void markdown_display_table_by_rows(const Analysis& analysis, my::OutputSink& sink) {
    const auto& table = analysis.table;
    const auto& exclusions = analysis.exclusions;
    // Width starts at 0, not 9 as in the source table, and only included subjects widen it.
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
        // Rows come through subject_row, so excluded criteria are dropped and excluded cells print
        // as "*".
        const auto row = analysis.subject_row(subject.name);
        if (!row) continue;
        sink.emit(table_row(subject.name, width, value_cells(*row)));
    }
    sink.emit(std::string(kFence));
    sink.emit("");
}

}  // namespace table
