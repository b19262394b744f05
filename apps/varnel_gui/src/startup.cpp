/*
 * Loads the run configuration from beside the executable and returns it with the folder it lies
 * in, or the loader's error text.
 */
#include "varnel_gui/startup.hpp"

#include "engine/potentials_run.hpp"
#include "my/config.hpp"
#include "my/executable.hpp"
#include "my/strings.hpp"

namespace varnel_gui {

tl::expected<Startup, std::string> start_up(
    const std::optional<std::filesystem::path>& executable) {
    const std::string name(my::kConfigFileName);
    const std::filesystem::path path = my::beside_executable(executable, name);
    const std::string& text = path.native();
    // A path that is not valid UTF-8 is not passed on; the bare file name is loaded instead.
    auto config = engine::load_run_config(my::is_valid_utf8(text) ? text : name);
    if (!config) return tl::unexpected(std::move(config.error()));
    return Startup{path.parent_path(), std::move(*config)};
}

}  // namespace varnel_gui
