#include "my/ini.hpp"

#include <INIReader.h>
#include <ini.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string_view>
#include <utility>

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

}  // namespace

IniValues::IniValues(std::shared_ptr<const INIReader> reader) : reader_(std::move(reader)) {}

std::string IniValues::get(const std::string& section, const std::string& key,
                           const std::string& fallback) const {
    return reader_->Get(section, key, fallback);
}

tl::expected<IniValues, std::size_t> parse_ini(const std::string& text) {
    const LongestLine longest = longest_line(text);
    // Room for the line, its line feed and the terminating zero, as inih asks.
    if (longest.length > static_cast<std::size_t>(INT_MAX) - 3) {
        return tl::unexpected(longest.number);
    }
    // inih's heap buffer is sized to hold the longest line whole; the settings are
    // process-wide, hence the lock.
    static std::mutex settings;
    const std::lock_guard lock(settings);
    ini_use_stack = false;
    ini_initial_alloc = std::max(static_cast<int>(longest.length) + 3, INI_MAX_LINE);
    auto reader = std::make_shared<const INIReader>(text.data(), text.size());
    if (reader->ParseError() > 0) {
        return tl::unexpected(static_cast<std::size_t>(reader->ParseError()));
    }
    if (reader->ParseError() < 0) return tl::unexpected(longest.number);
    return IniValues(std::move(reader));
}

}  // namespace my
