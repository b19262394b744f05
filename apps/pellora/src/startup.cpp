/*
 * Reads the config found from the executable's location, then the names file it lists, read with
 * the located base folder; the first failure's error text is returned instead of a Startup.
 */
#include "pellora/startup.hpp"

#include "pellora/names.hpp"

namespace pellora {

tl::expected<Startup, std::string> start_up(
    const std::optional<std::filesystem::path>& executable) {
    const auto location = locate_config(executable);
    auto config = read_config(location.reader_name);
    if (!config) return tl::unexpected(config.error());
    auto names = read_names(location.base_dir, config->paths.names_file);
    if (!names) return tl::unexpected(names.error());
    return Startup{std::move(config->paths), std::move(*names), location.base_dir};
}

}  // namespace pellora
