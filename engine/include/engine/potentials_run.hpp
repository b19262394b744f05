// One potentials run: the steps that the command-line program and the potentials window
// share. The flow file is read into a graph, prepared, split into components and solved; the
// ranking report and, with flow_analysis, the inconsistency report go to the caller's sink;
// with save_results, draw_graph or show_graph the output folder is created beside the flow
// file, the results file written (the reports, then the argument summary), the graph data
// file written and drawn through R, and with show_graph the drawing opened in the viewer
// (not when write_svg refused to draw another folder's data).
// What differs stays with each program: where the configuration comes from, what it shows
// after the reports, and how it shows a failure (the failing step says which form to use).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "engine/flow_arg_parser.hpp"
#include "my/config.hpp"
#include "my/output.hpp"

namespace engine {

// The configuration at `path` loaded and its paths resolved. Fails with "Failed to load
// config: " and the reader's description.
tl::expected<my::AppConfig, std::string> load_run_config(const std::string& path);

// The step of a run that failed; each fails with the text given here.
enum class RunStep {
    // "Improper input formatting: {path in quoted form}\n  [Caused by] {reader's message}".
    read,
    // FlowArgs::update_cosmetics's zero-flow message.
    merge,
    // solve_failure_text of the solver's message.
    solve,
    // The message of the ranking or inconsistency report.
    report,
    // The system error of the output folder that cannot be created.
    output_folder,
    // FileSink::create's "Cannot create file: " message.
    results_file,
    // The system error of a write that did not reach the results file.
    results_write,
    // load_graph_input_data's "Cannot create file: " message.
    graph_data_file,
    // The system error of a write that did not reach the graph data file.
    graph_data,
    // write_svg's message.
    drawing,
    // not_enough_memory_text: a step that could not have the memory it needed.
    memory,
};

// The shape of a flow graph, as a message names it.
struct GraphSize {
    std::size_t nodes = 0;
    std::size_t arcs = 0;
};

// How far a run has got, as a message of memory that ran out names it: the graph's shape
// once the flow file is read, and the step under way then (one of the step names of
// messages.hpp).
struct RunProgress {
    std::optional<GraphSize> graph;
    std::string_view step;
};

// Why a run failed: the step's message, or for the steps that fail with a system error
// (output_folder, results_write, graph_data) that error as a value, which names the folder
// or file it concerns and is formatted by the program that shows it.
struct RunFailure {
    RunStep step;
    std::string text;
    std::optional<my::SystemError> system;
};

// How the two programs' runs differ inside the shared steps.
struct RunSettings {
    // Whether the flow file's [option] section is merged into the arguments (the command
    // line) or left unread (the window).
    bool file_options;
    // Where the drawing's output, its warnings and the viewer's failure line (kErrorLine)
    // are written.
    std::ostream& out;
    std::ostream& err;
};

// Runs the shared steps with `args` (merged with the file's options when the settings say
// so; the run's solver options come from make_cosmetics) and `config`, the reports written to
// `sink`. A viewer that cannot be opened does not fail the run. Files written before a
// failure stay. A step that cannot have the memory it needs fails the run like the others
// (RunStep::memory), what it held given back.
tl::expected<void, RunFailure> run_potentials(FlowArgs& args, const my::AppConfig& config,
                                              my::OutputSink& sink, const RunSettings& settings);

// "not enough memory for {step}: {nodes} nodes, {arcs} arcs", the step being the flow graph
// (its preparation and solve), the ranking report, the inconsistency report, the results file
// or the drawing; or before the graph is read "not enough memory for reading the flow file
// {path in quoted form}".
std::string not_enough_memory_text(const std::string& file, const RunProgress& progress);

// "  [Error] Enable to solve by components " followed by the solver's message.
std::string solve_failure_text(const std::string& message);

// What follows the reports of a run, on screen and in the results file: a line break, the
// argument summary and a line break.
std::string summary_text(const FlowArgs& args);

}  // namespace engine
