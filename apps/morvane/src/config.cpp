/*
 * Turns TOML text into a Config. parse_config parses the text, and config_of requires a fonts
 * table with five sizes and a theme table with a boolean dark_mode. Each size must lie within
 * kSmallestTextSize to kLargestTextSize, bounds included. One missing, mistyped or out-of-range
 * value rejects the whole document. read_config falls back to a default Config when the file
 * cannot be read or its text is rejected.
 */
#include "morvane/config.hpp"

#include <string>

#include <toml++/toml.h>

#include "my/files.hpp"

namespace morvane {

namespace {

// Accepts integer or floating values, so an integer 12 gives 12.0f. Any other type gives nullopt.
std::optional<float> size_of(const toml::table& fonts, std::string_view key) {
    const toml::node* node = fonts.get(key);
    if (node == nullptr || !(node->is_floating_point() || node->is_integer())) return std::nullopt;
    const auto size = node->value<double>();
    // Comparisons with nan are false, so nan fails too.
    if (!size || !(*size >= kSmallestTextSize && *size <= kLargestTextSize)) return std::nullopt;
    return static_cast<float>(*size);
}

std::optional<Config> config_of(const toml::table& document) {
    const toml::table* fonts = document["fonts"].as_table();
    const toml::table* theme = document["theme"].as_table();
    if (fonts == nullptr || theme == nullptr) return std::nullopt;
    Config config;
    // Member pointers let one loop fill every font field. A single bad size returns before any
    // later field is filled.
    const std::pair<std::string_view, float FontConfig::*> sizes[] = {
        {"body", &FontConfig::body},       {"button", &FontConfig::button},
        {"heading", &FontConfig::heading}, {"monospace", &FontConfig::monospace},
        {"small", &FontConfig::small},
    };
    for (const auto& [key, field] : sizes) {
        const auto size = size_of(*fonts, key);
        if (!size) return std::nullopt;
        config.fonts.*field = *size;
    }
    // value_exact accepts only a TOML boolean, so 1 or "true" are rejected.
    const auto dark_mode = (*theme)["dark_mode"].value_exact<bool>();
    if (!dark_mode) return std::nullopt;
    config.theme.dark_mode = *dark_mode;
    return config;
}

}  // namespace

std::optional<Config> parse_config(std::string_view text) {
    try {
        // A syntax error throws parse_error and ends as nullopt, the same as a document with wrong
        // contents.
        return config_of(toml::parse(text));
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

Config read_config(const std::filesystem::path& path) {
    const auto text = my::read_whole_file(path.string());
    if (!text) return Config{};
    return parse_config(*text).value_or(Config{});
}

}  // namespace morvane
