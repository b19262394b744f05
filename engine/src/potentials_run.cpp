/*
 * Runs the potentials pipeline for one flow file: read it, optionally merge the file's cosmetics,
 * prepare and solve the graph by components, write the reports to the caller's sink, then
 * optionally a results file and a drawing in an output folder. Each failure becomes a RunFailure
 * tagged with the RunStep it came from, carrying either text or a system error. A RunProgress
 * passed down by reference records the graph's size and the current step, so that run_potentials,
 * on catching std::bad_alloc, can say how far the run got. When a results file is asked for, the
 * reports are written twice: once to the sink, once to the file.
 */
#include "engine/potentials_run.hpp"

#include <new>
#include <ostream>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/flow_reader.hpp"
#include "engine/inconsistency_report.hpp"
#include "engine/io.hpp"
#include "engine/messages.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "engine/r_check.hpp"
#include "engine/report.hpp"
#include "my/numbers.hpp"

namespace engine {

namespace {

// A failure told in words; the system-error slot stays empty.
tl::unexpected<RunFailure> failed(RunStep step, std::string text) {
    return tl::unexpected(RunFailure{step, std::move(text), std::nullopt});
}

// A failure carrying a system error and no text.
tl::unexpected<RunFailure> failed(RunStep step, my::SystemError error) {
    return tl::unexpected(RunFailure{step, {}, std::move(error)});
}

// The ranking report and, when asked for, the inconsistency report.
tl::expected<void, RunFailure> write_reports(const Graph& graph, const FlowArgs& args,
                                             const Solution& solution, my::OutputSink& sink,
                                             RunProgress& progress) {
    // Each step is named before its work starts, so a std::bad_alloc caught in run_potentials
    // points at the report that ran out of memory.
    progress.step = kRankingReportStep;
    if (auto shown = display_results(graph, args.cosmetics, sink); !shown) {
        return failed(RunStep::report, std::move(shown.error()));
    }
    progress.step = kInconsistencyReportStep;
    if (auto shown = display_flow_analysis(graph, args, sink, solution); !shown) {
        return failed(RunStep::report, std::move(shown.error()));
    }
    return {};
}

tl::expected<void, RunFailure> save_results(const Graph& graph, const FlowArgs& args,
                                            const Solution& solution, const std::string& folder,
                                            RunProgress& progress) {
    // The file gets the same reports as the caller's sink, then the summary of the arguments.
    auto sink = my::FileSink::create(create_output_file(folder, args.file));
    if (!sink) return failed(RunStep::results_file, std::move(sink.error()));
    if (auto written = write_reports(graph, args, solution, *sink, progress); !written) {
        return written;
    }
    progress.step = kResultsFileStep;
    sink->emit(summary_text(args));
    // The sink lets each failed write pass; a results file shorter than the report must
    // still fail the run.
    if (auto closed = sink->close(); !closed) {
        return failed(RunStep::results_write, std::move(closed.error()));
    }
    return {};
}

tl::expected<void, RunFailure> draw(const Graph& graph, const FlowArgs& args,
                                    const Solution& solution, const std::string& folder,
                                    const my::AppConfig& config, const RunSettings& settings) {
    const std::string data_file = create_graph_input_file(folder, args.file);
    // The data file is written before the drawing because write_svg reads it by path; a text error
    // and a system error are reported as different steps.
    if (auto written = load_graph_input_data(graph, data_file, solution); !written) {
        if (auto* text = std::get_if<std::string>(&written.error())) {
            return failed(RunStep::graph_data_file, std::move(*text));
        }
        return failed(RunStep::graph_data, std::get<my::SystemError>(std::move(written.error())));
    }
    const auto drawn = write_svg(data_file, args, config, settings.out, settings.err);
    if (!drawn) return failed(RunStep::drawing, drawn.error());
    // Opening the drawing happens only when write_svg says a drawing was attempted; if it fails, a
    // line goes to the error stream and the run still succeeds.
    if (args.show_graph && *drawn == Drawing::attempted) {
        if (auto shown = open_in_default_app(data_file, config.paths.data_output_dir); !shown) {
            settings.err << fmt::format(kErrorLine, shown.error()) << std::flush;
        }
    }
    return {};
}

}  // namespace

// Paths are resolved only after a successful load; a load error is wrapped in the config message.
tl::expected<my::AppConfig, std::string> load_run_config(const std::string& path) {
    auto config = my::AppConfig::load(path);
    if (!config) return tl::unexpected(fmt::format(kConfigLoadFailed, config.error()));
    config->resolve_paths();
    return config;
}

namespace {

// The steps of run_potentials; `progress` follows them from the reading of the flow file on.
tl::expected<void, RunFailure> run_steps(FlowArgs& args, const my::AppConfig& config,
                                         my::OutputSink& sink, const RunSettings& settings,
                                         RunProgress& progress) {
    auto flow = load_graph_dsl(args.file);
    if (!flow) {
        return failed(RunStep::read,
                      fmt::format(kImproperInput, my::debug_text(args.file), flow.error()));
    }
    Graph& graph = flow->graph;
    // From here on progress holds the graph's size, so a memory failure reports node and arc
    // counts rather than the file name alone.
    progress = {GraphSize{graph.nodes.size(), graph.arcs.size()}, kFlowGraphStep};
    // The file's own cosmetics are merged into the arguments only when the settings allow it, and
    // before make_cosmetics reads them.
    if (settings.file_options) {
        if (auto merged = FlowArgs::update_cosmetics(args.cosmetics, flow->cosmetics, graph.arcs);
            !merged) {
            return failed(RunStep::merge, std::move(merged.error()));
        }
    }
    const GraphCosmetics cosmetics = make_cosmetics(args.cosmetics);
    prepare_graph_for_solver(graph, cosmetics);
    set_connected_components(graph);
    // Trees and fit data serve only the inconsistency report and the drawing; without them
    // a component costs what its nodes and arcs cost, and the arcs are let go once solved.
    const bool trees = args.flow_analysis || args.draw_graph || args.show_graph;
    // The node-values solve yields nothing, so its success is mapped to an empty Solution and both
    // branches share one type for the reports that follow.
    const auto solution =
        trees ? solve_by_components(graph, cosmetics)
              : solve_node_values_by_components(graph, cosmetics).map([] { return Solution{}; });
    if (!solution) return failed(RunStep::solve, solve_failure_text(solution.error()));
    if (auto written = write_reports(graph, args, *solution, sink, progress); !written) {
        return written;
    }

    // With neither a results file nor a drawing wanted, no output folder is made.
    if (!args.save_results && !args.draw_graph && !args.show_graph) return {};
    // The output folder is made for the results file, or else for the drawing.
    progress.step = args.save_results ? kResultsFileStep : kDrawingStep;
    const auto folder = create_output_folder(args.file);
    if (!folder) return failed(RunStep::output_folder, folder.error());
    if (args.save_results) {
        if (auto saved = save_results(graph, args, *solution, *folder, progress); !saved) {
            return saved;
        }
    }
    if (args.draw_graph || args.show_graph) {
        // Set again because save_results leaves the step at the results file.
        progress.step = kDrawingStep;
        return draw(graph, args, *solution, *folder, config, settings);
    }
    return {};
}

}  // namespace

tl::expected<void, RunFailure> run_potentials(FlowArgs& args, const my::AppConfig& config,
                                              my::OutputSink& sink, const RunSettings& settings) {
    // Declared outside the try so the handler can see how far run_steps got.
    RunProgress progress;
    try {
        return run_steps(args, config, sink, settings, progress);
    } catch (const std::bad_alloc&) {
        return failed(RunStep::memory, not_enough_memory_text(args.file, progress));
    }
}

std::string not_enough_memory_text(const std::string& file, const RunProgress& progress) {
    // No graph size yet means memory ran out while reading the flow file, so only the file is
    // named.
    if (!progress.graph) return fmt::format(kNotEnoughMemoryForFile, my::debug_text(file));
    return fmt::format(kNotEnoughMemoryForStep, progress.step, progress.graph->nodes,
                       progress.graph->arcs);
}

std::string solve_failure_text(const std::string& message) {
    return fmt::format(kSolveFailed, message);
}

// The arguments, set apart by blank lines, close the results file after the reports.
std::string summary_text(const FlowArgs& args) { return fmt::format("\n{}\n", to_string(args)); }

}  // namespace engine
