#include "pellora/config.hpp"

#include <INIReader.h>
#include <fmt/format.h>

#include "pellora/files.hpp"
#include "pellora/utf8.hpp"

namespace pellora {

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

    const INIReader reader(content->data(), content->size());
    if (reader.ParseError() != 0) {
        return fail(fmt::format("invalid INI syntax on line {}", reader.ParseError()));
    }
    Config config;
    config.paths.input_file = reader.Get("paths", "input_file", config.paths.input_file);
    config.paths.names_file = reader.Get("paths", "names_file", config.paths.names_file);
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
