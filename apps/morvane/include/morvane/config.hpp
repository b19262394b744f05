// The table window's settings file "config.toml": the sizes of the five named text styles
// and the theme switch. The file is taken whole or not at all: any fault gives the built-in
// defaults, without a message.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace morvane {

// The text sizes the file may give, in points: smaller ones cannot be read, and with larger
// ones a single line of the window's controls no longer fits on a screen.
inline constexpr double kSmallestTextSize = 6.0;
inline constexpr double kLargestTextSize = 72.0;

// Text sizes in points.
struct FontConfig {
    float body = 14.0f;
    float button = 14.0f;
    float heading = 20.0f;
    float monospace = 13.0f;
    float small = 11.0f;
};

struct ThemeConfig {
    bool dark_mode = true;
};

struct Config {
    FontConfig fonts;
    ThemeConfig theme;
};

// The settings of a TOML text: tables [fonts] (body, button, heading, monospace, small, each a
// number, integer or not, from kSmallestTextSize to kLargestTextSize) and [theme] (dark_mode,
// a boolean) with all six keys; other keys and tables are ignored. Nothing for a syntax error
// (a key given twice included), a missing table or key, a value of another type, or a size
// outside that range (nan and the infinities included).
std::optional<Config> parse_config(std::string_view text);

// The settings of the file at `path`; the defaults when it is missing, unreadable, not UTF-8
// or not usable as a whole.
Config read_config(const std::filesystem::path& path);

}  // namespace morvane
