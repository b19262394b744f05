#include "varnel_gui/runner.hpp"

#include <iostream>
#include <utility>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/flow_reader.hpp"
#include "engine/inconsistency_report.hpp"
#include "engine/io.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "engine/r_check.hpp"
#include "engine/report.hpp"
#include "my/config.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"
#include "varnel_gui/startup.hpp"

namespace varnel_gui::runner {

namespace {

using Failure = tl::unexpected<std::string>;

tl::expected<void, std::string> write_reports(const engine::Graph& graph,
                                              const engine::FlowArgs& args,
                                              const engine::Solution& solution,
                                              my::OutputSink& sink) {
    if (auto ranking = engine::display_results(graph, args.cosmetics, sink); !ranking) {
        return ranking;
    }
    return engine::display_flow_analysis(graph, args, sink, solution);
}

std::string closing_summary(const engine::FlowArgs& args) {
    return fmt::format("\n{}\n", engine::to_string(args));
}

tl::expected<void, std::string> save_results(const std::string& folder, const engine::Graph& graph,
                                             const engine::FlowArgs& args,
                                             const engine::Solution& solution) {
    auto sink = my::FileSink::create(engine::create_output_file(folder, args.file));
    if (!sink) return Failure(sink.error());
    if (auto written = write_reports(graph, args, solution, *sink); !written) return written;
    sink->emit(closing_summary(args));
    // The sink swallows write failures line by line; a results file shorter than the
    // report must still fail the run.
    return sink->close();
}

tl::expected<void, std::string> draw(const std::string& folder, const engine::Graph& graph,
                                     const engine::FlowArgs& args, const engine::Solution& solution,
                                     const my::AppConfig& config) {
    const std::string data_file = engine::create_graph_input_file(folder, args.file);
    if (auto written = engine::load_graph_input_data(graph, data_file, solution); !written) {
        return written;
    }
    if (auto drawn = engine::write_svg(data_file, args, config); !drawn) return drawn;
    if (args.show_graph) {
        if (auto shown = engine::open_in_default_app(data_file, config.paths.data_output_dir);
            !shown) {
            std::cerr << "Error: " << shown.error() << '\n';
        }
    }
    return {};
}

}  // namespace

std::string solve_error(const std::string& message) {
    return "  [Error] Enable to solve by components " + message;
}

tl::expected<std::vector<std::string>, std::string> run_with_args(const engine::FlowArgs& args) {
    auto config = my::AppConfig::load("flow.config");
    if (!config) return Failure(config_error(config.error()));
    config->resolve_paths();

    auto flow = engine::load_graph_dsl(args.file);
    if (!flow) {
        return Failure("Improper input formatting: " + my::debug_text(args.file) +
                       "\n  [Caused by] " + flow.error());
    }
    engine::Graph& graph = flow->graph;

    const engine::GraphCosmetics cosmetics = engine::make_cosmetics(args.cosmetics);
    engine::prepare_graph_for_solver(graph, cosmetics);
    engine::set_connected_components(graph);
    auto solution = engine::solve_by_components(graph, cosmetics);
    if (!solution) return Failure(solve_error(solution.error()));

    my::VecSink sink;
    if (auto written = write_reports(graph, args, *solution, sink); !written) {
        return Failure(written.error());
    }

    if (args.save_results || args.draw_graph || args.show_graph) {
        auto folder = engine::create_output_folder(args.file);
        if (!folder) return Failure(folder.error());
        if (args.save_results) {
            if (auto saved = save_results(*folder, graph, args, *solution); !saved) {
                return Failure(saved.error());
            }
        }
        if (args.draw_graph || args.show_graph) {
            if (auto drawn = draw(*folder, graph, args, *solution, *config); !drawn) {
                return Failure(drawn.error());
            }
        }
    }

    engine::GraphCosmetics::display(cosmetics, sink);
    sink.emit(closing_summary(args));
    return std::move(sink.lines);
}

}  // namespace varnel_gui::runner
