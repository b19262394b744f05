// Finding and reading "rovude.config", and the rule that turns its path texts into files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <tl/expected.hpp>

namespace pellora {

// Section [paths] of "rovude.config". The texts are kept as configured; resolve_path turns
// them into files where they are used, and some messages quote them unresolved.
struct PathsConfig {
    std::string input_file = "data/zuzezo_devu/gui_names.cho";
    std::string names_file = "data/zuzezo_devu/gui_names.txt";
};

struct Config {
    PathsConfig paths;
};

// Where the configuration is read from. `reader_name` is the text handed to the reader and
// quoted in its messages.
struct ConfigLocation {
    std::filesystem::path path;
    std::filesystem::path base_dir;
    std::string reader_name;
};

// "rovude.config" beside `executable` when anything exists there, else the relative name
// (the working directory's file). `base_dir` is the chosen path's parent, empty for the
// relative name. A path that is not valid UTF-8 is handed to the reader as "rovude.config".
ConfigLocation locate_config(const std::optional<std::filesystem::path>& executable);

// Reads the INI file `file_name`; missing keys keep their defaults, other keys and sections
// are ignored. Fails with "Cannot build config '{}': {}" when the file cannot be read or is
// not valid INI.
tl::expected<Config, std::string> read_config(const std::string& file_name);

// An absolute `text` as it is, a relative one joined to `base_dir` (an empty `base_dir`
// leaves it relative to the working directory); then canonical when the operating system can
// canonicalise it (the file exists), else unchanged. Never fails.
std::filesystem::path resolve_path(const std::filesystem::path& base_dir, const std::string& text);

// `path` as UTF-8 text, or empty when it is not valid UTF-8.
std::string path_text(const std::filesystem::path& path);

}  // namespace pellora
