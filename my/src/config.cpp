#include "my/config.hpp"

#include <INIReader.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace my {

namespace {

// The whole file, or nothing when it cannot be read (a folder counts as unreadable, though
// opening one for reading succeeds).
std::optional<std::string> read_file(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

void join_to(const std::filesystem::path& base, std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute()) return;
    path = (base / p).string();
}

}  // namespace

tl::expected<AppConfig, std::string> AppConfig::load(const std::string& name) {
    const auto text = read_file(name);
    if (!text) return tl::unexpected("cannot open file " + name);
    const INIReader reader(text->data(), text->size());
    if (reader.ParseError() != 0) {
        return tl::unexpected("parse error at line " + std::to_string(reader.ParseError()) +
                              " of " + name);
    }
    AppConfig config;
    PathsConfig& paths = config.paths;
    paths.data_input_dir = reader.Get("paths", "data_input_dir", paths.data_input_dir);
    paths.data_output_dir = reader.Get("paths", "data_output_dir", paths.data_output_dir);
    paths.rlib_dir = reader.Get("paths", "rlib_dir", paths.rlib_dir);
    paths.plot_script = reader.Get("paths", "plot_script", paths.plot_script);
    paths.input_file = reader.Get("paths", "input_file", paths.input_file);
    return config;
}

void AppConfig::resolve_paths() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::current_path(ec);
    if (ec) return;
    join_to(base, paths.data_input_dir);
    join_to(base, paths.data_output_dir);
    join_to(base, paths.rlib_dir);
    join_to(base, paths.plot_script);
}

}  // namespace my
