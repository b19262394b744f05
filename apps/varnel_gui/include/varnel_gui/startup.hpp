// Start-up of the potentials window: which "flow.config" it loads and the folder it names.
//
// The configuration beside the executable wins; without one there (or without a known
// executable path) the plain name "flow.config" is used, looked up in the working directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "my/config.hpp"

namespace varnel_gui {

// What start-up hands to the window: the folder of the configuration it loaded (empty for
// the plain name) and that configuration with its paths resolved.
struct Startup {
    std::filesystem::path base_dir;
    my::AppConfig config;
};

// Finds and loads the configuration and resolves its paths. A path that is not valid UTF-8
// is loaded under the plain name instead. Fails with "Failed to load config: " and the
// reader's description (engine::load_run_config), which start-up prints.
tl::expected<Startup, std::string> start_up(const std::optional<std::filesystem::path>& executable);

}  // namespace varnel_gui
