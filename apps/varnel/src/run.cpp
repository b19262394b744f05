#include "varnel/run.hpp"

#include <cerrno>
#include <charconv>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <tl/expected.hpp>

#include "engine/components.hpp"
#include "engine/flow_arg_parser.hpp"
#include "engine/flow_reader.hpp"
#include "engine/inconsistency_report.hpp"
#include "engine/io.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "engine/r_check.hpp"
#include "engine/report.hpp"
#include "my/buffered_writer.hpp"
#include "my/config.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"

namespace varnel {

namespace {

// Why a run ended early, already in the form the "Error: " line shows.
using Failure = std::string;

Failure message(const std::string& text) { return my::debug_text(text); }
Failure system_error(const std::string& description) { return system_error_debug(description); }

std::string_view error_kind(int code) {
    switch (code) {
        case ENOENT:
            return "NotFound";
        case EACCES:
        case EPERM:
            return "PermissionDenied";
        case EEXIST:
            return "AlreadyExists";
        case ENOSPC:
            return "StorageFull";
        case EDQUOT:
            return "FilesystemQuotaExceeded";
        case EROFS:
            return "ReadOnlyFilesystem";
        case ENOTDIR:
            return "NotADirectory";
        case EISDIR:
            return "IsADirectory";
        case ENOTEMPTY:
            return "DirectoryNotEmpty";
        case ENAMETOOLONG:
            return "InvalidFilename";
        case ELOOP:
            return "FilesystemLoop";
        case EFBIG:
            return "FileTooLarge";
        case EBUSY:
            return "ResourceBusy";
        case EXDEV:
            return "CrossesDevices";
        case EMLINK:
            return "TooManyLinks";
        case EINVAL:
            return "InvalidInput";
        case EINTR:
            return "Interrupted";
        case ENOMEM:
            return "OutOfMemory";
        default:
            return "Other";
    }
}

// Writes the ranking report and, when asked for, the inconsistency report.
tl::expected<void, Failure> write_reports(const engine::Graph& graph, const engine::FlowArgs& args,
                                          const engine::Solution& solution, my::OutputSink& sink) {
    if (auto shown = engine::display_results(graph, args.cosmetics, sink); !shown) {
        return tl::make_unexpected(message(shown.error()));
    }
    if (auto shown = engine::display_flow_analysis(graph, args, sink, solution); !shown) {
        return tl::make_unexpected(message(shown.error()));
    }
    return {};
}

std::string closing_line(const engine::FlowArgs& args) {
    return fmt::format("\n{}\n", engine::to_string(args));
}

tl::expected<void, Failure> save_results(const engine::Graph& graph, const engine::FlowArgs& args,
                                         const engine::Solution& solution,
                                         const std::string& folder) {
    auto sink = my::FileSink::create(engine::create_output_file(folder, args.file));
    if (!sink) return tl::make_unexpected(message(sink.error()));
    if (auto written = write_reports(graph, args, solution, *sink); !written) return written;
    sink->emit(closing_line(args));
    // A full disk must not pass for a complete results file.
    if (auto closed = sink->close(); !closed) {
        return tl::make_unexpected(system_error(closed.error()));
    }
    return {};
}

tl::expected<void, Failure> draw(const engine::Graph& graph, const engine::FlowArgs& args,
                                 const engine::Solution& solution, const std::string& folder,
                                 const my::AppConfig& config, std::ostream& out,
                                 std::ostream& err) {
    const std::string data_file = engine::create_graph_input_file(folder, args.file);
    if (auto written = engine::load_graph_input_data(graph, data_file, solution); !written) {
        return tl::make_unexpected(system_error(written.error()));
    }
    if (auto drawn = engine::write_svg(data_file, args, config, out, err); !drawn) {
        return tl::make_unexpected(message(drawn.error()));
    }
    if (args.show_graph) {
        if (auto shown = engine::open_in_default_app(data_file, config.paths.data_output_dir);
            !shown) {
            err << "Error: " << shown.error() << "\n" << std::flush;
        }
    }
    return {};
}

// Steps after the command line; returns the exit status, or the failure that ends the run
// with an "Error: " line.
tl::expected<int, Failure> run_parsed(engine::FlowArgs& args, const my::AppConfig& config,
                                      std::ostream& out, std::ostream& err) {
    auto flow = engine::load_graph_dsl(args.file);
    if (!flow) {
        err << "  [Error] Improper input formatting: " << my::debug_text(args.file) << "\n"
            << "  [Caused by] " << flow.error() << "\n\n";
        return 1;
    }
    engine::Graph& graph = flow->graph;
    if (auto merged =
            engine::FlowArgs::update_cosmetics(args.cosmetics, flow->cosmetics, graph.arcs);
        !merged) {
        return tl::make_unexpected(message(merged.error()));
    }
    const engine::GraphCosmetics cosmetics = engine::make_cosmetics(args.cosmetics);
    engine::prepare_graph_for_solver(graph, cosmetics);
    engine::set_connected_components(graph);
    const auto solution = engine::solve_by_components(graph, cosmetics);
    if (!solution) {
        err << "  [Error] Enable to solve by components " << solution.error() << "\n\n";
        return 1;
    }

    my::StdoutSink stdout_sink(out);
    if (auto written = write_reports(graph, args, *solution, stdout_sink); !written) {
        return tl::make_unexpected(written.error());
    }

    if (args.save_results || args.draw_graph || args.show_graph) {
        const auto folder = engine::create_output_folder(args.file);
        if (!folder) return tl::make_unexpected(system_error(folder.error()));
        if (args.save_results) {
            if (auto saved = save_results(graph, args, *solution, *folder); !saved) {
                return tl::make_unexpected(saved.error());
            }
        }
        if (args.draw_graph || args.show_graph) {
            if (auto drawn = draw(graph, args, *solution, *folder, config, out, err); !drawn) {
                return tl::make_unexpected(drawn.error());
            }
        }
    }

    stdout_sink.emit(closing_line(args));
    return 0;
}

}  // namespace

std::string system_error_debug(std::string_view description) {
    constexpr std::string_view kCodeStart = " (os error ";
    const std::size_t start = description.rfind(kCodeStart);
    if (start != std::string_view::npos && description.ends_with(')')) {
        const std::string_view digits = description.substr(
            start + kCodeStart.size(), description.size() - 1 - start - kCodeStart.size());
        int code = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
            return "Os { code: " + std::to_string(code) +
                   ", kind: " + std::string(error_kind(code)) +
                   ", message: " + my::debug_text(description.substr(0, start)) + " }";
        }
    }
    return my::debug_text(description);
}

namespace {

int run_unguarded(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto config = my::AppConfig::load("flow.config");
    if (!config) {
        err << "Error: " << message("Failed to load config: " + config.error()) << "\n";
        return 1;
    }
    config->resolve_paths();
    auto parsed = engine::FlowArgs::parse(args);
    if (!parsed) {
        out << parsed.error().out;
        err << parsed.error().err;
        return parsed.error().status;
    }
    const auto status = run_parsed(*parsed, *config, out, err);
    if (!status) {
        err << "Error: " << status.error() << "\n";
        return 1;
    }
    return *status;
}

int run_guarded(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // What no step turns into a message of its own (memory exhausted, say) still ends the
    // run in order, with a message and status 1.
    try {
        return run_unguarded(args, out, err);
    } catch (const std::exception& failure) {
        err << "Error: " << my::debug_text(failure.what()) << "\n";
        return 1;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Standard output is written out in large pieces; tied to it, standard error writes out
    // what was printed before each of its messages, so the two keep their order.
    std::ostream* const earlier_tie = err.tie(&out);
    int status = run_guarded(args, out, err);
    // The reports are only delivered once they have reached the system: a failed write
    // (a full disk) fails the run.
    if (const auto failed = my::write_error(out); failed && status == 0) {
        err << "Error: " << system_error(*failed) << "\n";
        status = 1;
    }
    err.tie(earlier_tie);
    return status;
}

}  // namespace varnel
