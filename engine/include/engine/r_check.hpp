// Drawing the graph through R and showing the drawing in the desktop's viewer.
//
// For a graph data file D = <folder>/<S>.graph_data.txt, F being the name of <folder>:
// the plot script is run as `Rscript <plot_script> S <data_input_dir>/F <data_output_dir>/F
// <rlib_dir>` and is expected to leave <data_output_dir>/F/S.svg, which is where the viewer
// looks (<data_output_dir>/S_output/S.svg; the same folder under the output folder rule).
// The script reads <data_input_dir>/F, which is <folder> only when the flow file lies directly
// in data_input_dir; write_svg draws nothing otherwise, so no other file's data is drawn.
// Programs are found on the search path and run through the process runner, never a shell.
#pragma once

#include <iostream>
#include <string>

#include <tl/expected.hpp>

#include "engine/flow_arg_parser.hpp"
#include "my/config.hpp"

namespace engine {

// Whether `Rscript` runs ("--version") and loads igraph, dplyr, readr, stringr and
// RColorBrewer. When it does not, writes the R warning (3 lines) or the package warning
// (4 lines) to `err` and returns false.
bool check_r_for_graph(std::ostream& err = std::cerr);

// What write_svg did with a graph data file, and so whether a viewer may show the picture.
enum class Drawing {
    // The plot script ran, or R was missing (after its warning), or no drawing was asked
    // for: a picture where the viewer looks is one of this file's data, or is missing.
    attempted,
    // The plot script would have read another folder than the one holding the data file,
    // so any picture there shows other data: nothing ran, and nothing is to be shown.
    refused,
};

// Draws the graph when draw_graph or show_graph is set and R is usable; otherwise does
// nothing (after check_r_for_graph's warning). Before R is asked, the plot script's input
// folder (<data_input_dir>/F) must be the folder that holds `data_file`, compared as
// canonical paths (so "data/", "./data", an absolute path or a symbolic link to it agree);
// when it is not, or either folder is missing, writes kDrawingElsewhere to `err` and refuses.
// Fails only as write_svg_using_igraph does.
tl::expected<Drawing, std::string> write_svg(const std::string& data_file, const FlowArgs& args,
                                             const my::AppConfig& config,
                                             std::ostream& out = std::cout,
                                             std::ostream& err = std::cerr);

// Runs the plot script on `data_file` and waits for it; writes " stdout:", a line break, the
// script's standard output (invalid UTF-8 replaced) and a line break to `out`, then, when its
// standard error is not empty, " stderr: ", that text and a line break. The script's exit
// status is not examined. Fails with "Can't extract parent dir name" or "Can't get stem "
// for an unusable path, and with "\n [Warning] Failed to execute graph drawing. May be
// 'plot.R' is not executable.\n\n" followed by the system's description when Rscript cannot
// be started.
tl::expected<void, std::string> write_svg_using_igraph(const std::string& data_file,
                                                       const my::AppConfig& config,
                                                       std::ostream& out = std::cout);

// Opens the drawing of `data_file` with `xdg-open`, its streams on the null device, and
// waits for it. Fails with the description of what went wrong: "File not found: {svg}" when
// the SVG is missing, the system's description when xdg-open cannot be started, and
// "Failed to open file: {svg}. Make sure xdg-open is installed." when it ends in failure.
tl::expected<void, std::string> open_in_default_app(const std::string& data_file,
                                                    const std::string& data_output_dir);

}  // namespace engine
