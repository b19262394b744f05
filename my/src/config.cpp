/*
 * Reads the program's paths from the "paths" section of an INI file, where each missing key keeps
 * the default it already has in the config. resolve_paths, called separately, later makes relative
 * paths absolute against the working directory.
 */
#include "my/config.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "my/files.hpp"
#include "my/ini.hpp"
#include "my/messages.hpp"

namespace my {

namespace {

void join_to(const std::filesystem::path& base, std::string& path) {
    const std::filesystem::path p(path);
    // An absolute path stays as it is; "data" under "/home/u" becomes "/home/u/data".
    if (p.is_absolute()) return;
    path = (base / p).string();
}

}  // namespace

tl::expected<AppConfig, std::string> AppConfig::load(const std::string& name) {
    // A folder opens like a file and fails at the read: it cannot be opened as a file either.
    const auto text = read_whole_file(name);
    // Any read failure, whatever its system error, gives the same cannot-open message.
    if (!text) return tl::unexpected(fmt::format(kCannotOpenFile, name));
    const auto reader = parse_ini(*text);
    if (!reader) {
        return tl::unexpected(fmt::format(kIniParseError, reader.error(), name));
    }
    AppConfig config;
    PathsConfig& paths = config.paths;
    paths.data_input_dir = reader->get("paths", "data_input_dir", paths.data_input_dir);
    paths.data_output_dir = reader->get("paths", "data_output_dir", paths.data_output_dir);
    paths.rlib_dir = reader->get("paths", "rlib_dir", paths.rlib_dir);
    paths.plot_script = reader->get("paths", "plot_script", paths.plot_script);
    paths.input_file = reader->get("paths", "input_file", paths.input_file);
    return config;
}

void AppConfig::resolve_paths() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::current_path(ec);
    // Without a working directory, every path stays as it was; input_file is never joined.
    if (ec) return;
    join_to(base, paths.data_input_dir);
    join_to(base, paths.data_output_dir);
    join_to(base, paths.rlib_dir);
    join_to(base, paths.plot_script);
}

}  // namespace my
