// One potentials run started from the window: what the command-line program does, on the
// caller's thread, with the reports collected in memory instead of printed and the flow
// file's own options left unused.
#pragma once

#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "engine/flow_arg_parser.hpp"

namespace varnel_gui::runner {

// Runs the engine on `args`: configuration "flow.config" from the working directory, the
// flow file's graph, preparation, components and solve with the options of `args` (base 1.5
// and aggregation None when absent), the ranking report and, with flow_analysis, the
// inconsistency report; with save_results, draw_graph or show_graph the output folder beside
// the flow file, the results file (the reports and the argument summary), the graph data
// file, the drawing and the viewer. Returns the collected texts: the reports, the option
// lines (GraphCosmetics::display) and a line break, the argument summary and a line break.
//
// Fails, dropping what was collected, with the text of the step that failed
// (engine::run_potentials): "Failed to load config: {}", "Improper input formatting: {quoted
// path}\n  [Caused by] {message}", "  [Error] Enable to solve by components {message}", or the
// text of the report, file or drawing step (a results file that could not be written
// completely included). A viewer that cannot be opened is reported on standard error
// ("Error: {}") and the run goes on. The drawing's own output goes to standard output and
// standard error. Files written before a failure stay.
tl::expected<std::vector<std::string>, std::string> run_with_args(const engine::FlowArgs& args);

}  // namespace varnel_gui::runner
