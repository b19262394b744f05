// The results Markdown file of a by-criteria or by-subjects run: the table as read, the table
// after its exclusions, the initial weights, the flow norms, the resulting potentials and
// weights, the run settings and the file's own path.
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/graph.hpp"
#include "engine/table_arg_parser.hpp"
#include "my/output.hpp"
#include "table/analysis.hpp"

namespace table {

// `folder` joined with the table file's stem and ".results.md"; creates nothing.
std::string create_output_markdown_file(const std::string& folder, const std::string& table_file);

// The whole document of a by-criteria run: the subjects' potentials and weights as results,
// the criteria's initial weights and flow norms. `joined` is the solved joined graph (only
// its name is used), `path` the file's path shown at the end. Fails only when the potentials
// cannot be stretched onto the x range.
tl::expected<void, std::string> criteria_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path);

// The same for a by-subjects run, the roles of subjects and criteria exchanged.
tl::expected<void, std::string> subjects_results_save_as_markdown(
    const Analysis& analysis, const FlowNorms& flow_norms, const engine::TableArgs& args,
    const AnalysisOutput& output, my::OutputSink& sink, const engine::Graph& joined,
    const std::string& path);

// The table as read, every subject and criterion: names left-aligned in a column at least 9
// wide, values with 2 decimals, a missing value as "*".
void markdown_display_source_table_by_rows(const Analysis& analysis, my::OutputSink& sink);

// The table without its excluded subjects and criteria, excluded cells shown as missing.
void markdown_display_table_by_rows(const Analysis& analysis, my::OutputSink& sink);

}  // namespace table
