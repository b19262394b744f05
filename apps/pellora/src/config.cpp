/*
 * Finds the configuration file beside the executable, reads the names and entries paths from its
 * ini content, and resolves relative paths against the folder that holds the file.
 */
#include "pellora/config.hpp"

#include <fmt/format.h>

#include <system_error>

#include "my/executable.hpp"
#include "my/files.hpp"
#include "my/ini.hpp"
#include "my/strings.hpp"
#include "pellora/messages.hpp"

namespace pellora {

ConfigLocation locate_config(const std::optional<std::filesystem::path>& executable) {
    ConfigLocation location;
    const std::string name(kConfigFileName);
    location.path = my::beside_executable(executable, name);
    location.base_dir = location.path.parent_path();
    const std::string& native = location.path.native();
    // Messages name the full path only when it is valid UTF-8; otherwise they use just the file
    // name.
    location.reader_name = my::is_valid_utf8(native) ? native : name;
    return location;
}

tl::expected<Config, std::string> read_config(const std::string& file_name) {
    const auto fail = [&](const std::string& why) {
        return tl::unexpected(fmt::format(kCannotBuildConfig, file_name, why));
    };
    const auto content = my::read_whole_file(file_name);
    if (!content) return fail(content.error().text());

    const auto values = my::parse_ini(*content);
    if (!values) return fail(fmt::format(kInvalidIni, values.error()));
    Config config;
    // A missing key keeps the default that a fresh Config holds.
    config.paths.input_file = values->get("paths", "input_file", config.paths.input_file);
    config.paths.names_file = values->get("paths", "names_file", config.paths.names_file);
    return config;
}

std::filesystem::path resolve_path(const std::filesystem::path& base_dir, const std::string& text) {
    const std::filesystem::path given(text);
    // A relative text is joined to base_dir. canonical fails for a path that does not exist, such
    // as an entries file not written yet, and then the joined path is returned unresolved.
    const auto joined = given.is_absolute() ? given : base_dir / given;
    std::error_code error;
    auto canonical = std::filesystem::canonical(joined, error);
    if (error) return joined;
    return canonical;
}

std::string path_text(const std::filesystem::path& path) {
    // A path that is not valid UTF-8 gives an empty text.
    return my::is_valid_utf8(path.native()) ? path.native() : std::string();
}

}  // namespace pellora
