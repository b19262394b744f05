/*
 * Checks that Rscript and the R packages the plotting script loads are present, runs the script to
 * draw a graph's data file as SVG, and opens the drawing with xdg-open. write_svg is the entry
 * point: it does nothing when neither drawing nor showing is asked. It refuses a data file outside
 * <data_input_dir>/<folder name>, then probes R before write_svg_using_igraph runs the script.
 * open_in_default_app looks for <stem>_output/<stem>.svg under the output folder it is given.
 */
#include "engine/r_check.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"
#include "my/process.hpp"
#include "my/strings.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataSuffix = ".graph_data";

bool runs_successfully(const std::vector<std::string>& args) {
    const auto run = my::run_captured("Rscript", args);
    // Returns false both when Rscript cannot be started and when it exits with a failure status.
    return run && run->status.success();
}

// The data file's stem without its ".graph_data" ending: the stem of the flow file.
std::string drawing_stem(const fs::path& data_file) {
    std::string stem = data_file.stem().string();
    // stem() drops only the last extension, so x.graph_data.csv gives x.graph_data, which is
    // trimmed here to x.
    if (stem.size() > 10 && stem.ends_with(kDataSuffix)) {
        stem.erase(stem.size() - kDataSuffix.size());
    }
    return stem;
}

// <data_input_dir>/F, F being the name of the data file's folder.
fs::path script_input_folder(const fs::path& data_file, const my::PathsConfig& paths) {
    return fs::path(paths.data_input_dir) / data_file.parent_path().filename();
}

// Whether both paths lead to one existing folder.
bool same_folder(const fs::path& first, const fs::path& second) {
    std::error_code first_error;
    std::error_code second_error;
    const fs::path first_real = fs::canonical(first, first_error);
    const fs::path second_real = fs::canonical(second, second_error);
    // canonical fails on a path that does not exist, so a missing folder never counts as the same
    // one.
    return !first_error && !second_error && first_real == second_real;
}

std::string svg_path(const fs::path& data_file, const std::string& data_output_dir) {
    const std::string stem = drawing_stem(data_file);
    // For data file run/x.graph_data.csv and output folder out, this gives out/x_output/x.svg.
    return (fs::path(data_output_dir) / (stem + "_output") / (stem + ".svg")).string();
}

}  // namespace

bool check_r_for_graph(std::ostream& err) {
    // The bare version probe comes first, so a missing R is reported as such rather than as
    // missing libraries.
    if (!runs_successfully({"--version"})) {
        err << kRMissing;
        return false;
    }
    if (!runs_successfully({"-e",
                            "library(igraph); library(dplyr); library(readr); "
                            "library(stringr); library(RColorBrewer)"})) {
        err << kRLibrariesMissing;
        return false;
    }
    return true;
}

tl::expected<Drawing, std::string> write_svg(const std::string& data_file, const FlowArgs& args,
                                             const my::AppConfig& config, std::ostream& out,
                                             std::ostream& err) {
    // Nothing was asked for, so this is reported as attempted without running anything.
    if (!args.draw_graph && !args.show_graph) return Drawing::attempted;
    const fs::path data(data_file);
    const fs::path script_input = script_input_folder(data, config.paths);
    // A path without a folder name is write_svg_using_igraph's failure to report.
    if (!data.parent_path().filename().empty() && !same_folder(data.parent_path(), script_input)) {
        err << fmt::format(kDrawingElsewhere, my::debug_text(data.parent_path().string()),
                           my::debug_text(script_input.string()))
            << std::flush;
        return Drawing::refused;
    }
    // A missing R is reported on err and counts as attempted, not as an error.
    if (!check_r_for_graph(err)) return Drawing::attempted;
    if (auto drawn = write_svg_using_igraph(data_file, config, out); !drawn) {
        return tl::make_unexpected(std::move(drawn.error()));
    }
    return Drawing::attempted;
}

tl::expected<void, std::string> write_svg_using_igraph(const std::string& data_file,
                                                       const my::AppConfig& config,
                                                       std::ostream& out) {
    const fs::path data(data_file);
    const fs::path folder_name = data.parent_path().filename();
    if (folder_name.empty()) {
        return tl::make_unexpected(std::string(kNoParentFolderName));
    }
    if (data.stem().empty()) return tl::make_unexpected(std::string(kNoStem));
    const my::PathsConfig& paths = config.paths;
    const std::vector<std::string> args = {
        paths.plot_script,
        drawing_stem(data),
        script_input_folder(data, paths).string(),
        (fs::path(paths.data_output_dir) / folder_name).string(),
        paths.rlib_dir,
    };
    const auto run = my::run_captured("Rscript", args);
    // Only a failure to start Rscript is returned as an error. The script's exit status is not
    // examined; its captured output is echoed to out.
    if (!run) {
        return tl::make_unexpected(
            fmt::format(kDrawingFailed, my::os_error_text(run.error().value())));
    }
    out << " stdout:\n" << my::utf8_lossy(run->out) << "\n";
    if (!run->err.empty()) out << " stderr: " << my::utf8_lossy(run->err) << "\n";
    out.flush();
    return {};
}

tl::expected<void, std::string> open_in_default_app(const std::string& data_file,
                                                    const std::string& data_output_dir) {
    const std::string svg = svg_path(data_file, data_output_dir);
    std::error_code ec;
    const fs::file_status found = fs::status(svg, ec);
    // This check comes first so that a drawing that was never made gets its own message instead of
    // a viewer failure. A status error counts as not found.
    if (ec || !fs::exists(found)) return tl::make_unexpected(fmt::format(kSvgNotFound, svg));
    const auto status = my::run_silent("xdg-open", {svg});
    if (!status) return tl::make_unexpected(my::os_error_text(status.error().value()));
    if (!status->success()) {
        return tl::make_unexpected(fmt::format(kViewerFailed, svg));
    }
    return {};
}

}  // namespace engine
