#include "my/config.hpp"

#include <INIReader.h>
#include <ini.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "my/files.hpp"

namespace my {

namespace {

// The length of the longest line with its line feed, and that line's number (from 1).
struct LongestLine {
    std::size_t length = 0;
    std::size_t number = 1;
};

LongestLine longest_line(std::string_view text) {
    LongestLine longest;
    std::size_t number = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
        if (end + 1 - start > longest.length) longest = {end + 1 - start, number};
        start = end + 1;
        ++number;
    }
    return longest;
}

// inih reads a line into a buffer of a set size and takes whatever does not fit for the next
// line, which cuts a long value or turns its tail into a parse error. Its heap buffer is
// sized here to hold the longest line whole; the settings are process-wide, hence the lock.
// Fails with the number of the first line that is not valid INI, or of the longest line when
// no buffer can be had for it.
tl::expected<INIReader, std::size_t> parse_whole_lines(const std::string& text) {
    const LongestLine longest = longest_line(text);
    // Room for the line, its line feed and the terminating zero, as inih asks.
    if (longest.length > static_cast<std::size_t>(INT_MAX) - 3) {
        return tl::unexpected(longest.number);
    }
    static std::mutex settings;
    const std::lock_guard lock(settings);
    ini_use_stack = false;
    ini_initial_alloc = std::max(static_cast<int>(longest.length) + 3, INI_MAX_LINE);
    INIReader reader(text.data(), text.size());
    if (reader.ParseError() > 0) {
        return tl::unexpected(static_cast<std::size_t>(reader.ParseError()));
    }
    if (reader.ParseError() < 0) return tl::unexpected(longest.number);
    return reader;
}

void join_to(const std::filesystem::path& base, std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute()) return;
    path = (base / p).string();
}

}  // namespace

tl::expected<AppConfig, std::string> AppConfig::load(const std::string& name) {
    // A folder opens like a file and fails at the read: it cannot be opened as a file either.
    const auto text = read_whole_file(name);
    if (!text) return tl::unexpected("cannot open file " + name);
    const auto reader = parse_whole_lines(*text);
    if (!reader) {
        return tl::unexpected("parse error at line " + std::to_string(reader.error()) + " of " +
                              name);
    }
    AppConfig config;
    PathsConfig& paths = config.paths;
    paths.data_input_dir = reader->Get("paths", "data_input_dir", paths.data_input_dir);
    paths.data_output_dir = reader->Get("paths", "data_output_dir", paths.data_output_dir);
    paths.rlib_dir = reader->Get("paths", "rlib_dir", paths.rlib_dir);
    paths.plot_script = reader->Get("paths", "plot_script", paths.plot_script);
    paths.input_file = reader->Get("paths", "input_file", paths.input_file);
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
