// The configuration of the potentials programs: "flow.config", an INI file whose [paths]
// section tells the R drawing where its script, its R library and its data folders are.
#pragma once

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace my {

// The name the potentials programs look for their configuration under.
inline constexpr std::string_view kConfigFileName = "flow.config";

// Section [paths]. Every key missing from the file keeps its default.
struct PathsConfig {
    std::string input_file;                         // read, used by no run
    std::string data_input_dir = "data";            // parent of the plot script's input folder
    std::string data_output_dir = "./plot_output";  // parent of the drawn SVG's folder
    std::string rlib_dir = "Rlib";                  // the R library folder given to the script
    std::string plot_script = "plot.R";             // the script run through Rscript
};

struct AppConfig {
    PathsConfig paths;

    // Reads the INI file `name` (a file name or path; INI whatever its extension). The file
    // must exist. Keys and sections other than the five keys of [paths] are ignored.
    // Fails with "cannot open file {name}" when the file cannot be read and with
    // "parse error at line {n} of {name}" on the first line that is not valid INI.
    static tl::expected<AppConfig, std::string> load(const std::string& name);

    // Makes data_input_dir, data_output_dir, rlib_dir and plot_script absolute by joining a
    // relative one to the working directory (one separator between, nothing normalised:
    // "./plot_output" becomes "<cwd>/./plot_output"). When the working directory cannot be
    // determined the paths stay as they are. input_file is not touched.
    void resolve_paths();
};

}  // namespace my
