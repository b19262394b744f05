#include "varnel_gui/startup.hpp"

#include <system_error>

#include "engine/potentials_run.hpp"
#include "my/strings.hpp"

namespace varnel_gui {

namespace {

constexpr const char* kConfigName = "flow.config";

}  // namespace

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::filesystem::path config_path(const std::optional<std::filesystem::path>& executable) {
    if (executable) {
        auto beside = executable->parent_path() / kConfigName;
        std::error_code error;
        if (std::filesystem::exists(beside, error)) return beside;
    }
    return kConfigName;
}

tl::expected<Startup, std::string> start_up(
    const std::optional<std::filesystem::path>& executable) {
    const std::filesystem::path path = config_path(executable);
    const std::string& text = path.native();
    auto config = engine::load_run_config(my::is_valid_utf8(text) ? text : kConfigName);
    if (!config) return tl::unexpected(std::move(config.error()));
    return Startup{path.parent_path(), std::move(*config)};
}

}  // namespace varnel_gui
