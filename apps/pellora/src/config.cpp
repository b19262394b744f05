#include "pellora/config.hpp"

#include <INIReader.h>
#include <fmt/format.h>
#include <ini.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string_view>

#include "pellora/files.hpp"
#include "pellora/utf8.hpp"

namespace pellora {
namespace {

// The number (from 1) and the length with its line feed of the longest line.
struct LongestLine {
    std::size_t number = 1;
    std::size_t length = 0;
};

LongestLine longest_line(std::string_view text) {
    LongestLine longest;
    std::size_t number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
        if (end + 1 - start > longest.length) longest = {number, end + 1 - start};
        start = end + 1;
    }
    return longest;
}

// inih cuts a line longer than its buffer and reads the rest as the next line, so its heap
// buffer is made as long as the longest line (the setting is process-wide, hence the lock).
// Fails with the number of the first faulty line, or of the longest line when no buffer
// holds it.
tl::expected<INIReader, std::size_t> parse_ini(const std::string& text) {
    const LongestLine longest = longest_line(text);
    // inih wants room for the line feed, a carriage return and the terminating zero.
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

}  // namespace

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

ConfigLocation locate_config(const std::optional<std::filesystem::path>& executable_dir) {
    ConfigLocation location;
    location.path = "rovude.config";
    if (executable_dir) {
        auto beside = *executable_dir / "rovude.config";
        // The link is followed: a dangling one cannot be read, so the working directory's
        // file serves instead.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::status(beside, error))) {
            location.path = beside;
        }
    }
    location.base_dir = location.path.parent_path();
    const std::string& native = location.path.native();
    location.reader_name = is_valid_utf8(native) ? native : "rovude.config";
    return location;
}

tl::expected<Config, std::string> read_config(const std::string& file_name) {
    const auto fail = [&](const std::string& why) {
        return tl::unexpected(fmt::format("Cannot build config '{}': {}", file_name, why));
    };
    const auto content = read_file(file_name);
    if (!content) return fail(content.error());

    const auto reader = parse_ini(*content);
    if (!reader) return fail(fmt::format("invalid INI syntax on line {}", reader.error()));
    Config config;
    config.paths.input_file = reader->Get("paths", "input_file", config.paths.input_file);
    config.paths.names_file = reader->Get("paths", "names_file", config.paths.names_file);
    return config;
}

std::filesystem::path resolve_path(const std::filesystem::path& base_dir, const std::string& text) {
    const std::filesystem::path given(text);
    const auto joined = given.is_absolute() ? given : base_dir / given;
    std::error_code error;
    auto canonical = std::filesystem::canonical(joined, error);
    if (error) return joined;
    return canonical;
}

std::string path_text(const std::filesystem::path& path) {
    return is_valid_utf8(path.native()) ? path.native() : std::string();
}

}  // namespace pellora
