// INI text as inih reads it ("key = value" lines under "[section]" headers, ";" comments),
// with lines of any length read whole: inih alone cuts a line longer than its buffer and
// reads the rest as a line of its own, which cuts a long value or turns its tail into a
// parse error. Serves "flow.config" and "rovude.config".
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <tl/expected.hpp>

class INIReader;

namespace my {

class IniValues {
  public:
    // The value of `key` in `section` (names compared without regard to case, as inih does),
    // or `fallback` when the text sets none.
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const;

  private:
    friend tl::expected<IniValues, std::size_t> parse_ini(const std::string& text);
    explicit IniValues(std::shared_ptr<const INIReader> reader);

    std::shared_ptr<const INIReader> reader_;
};

// The values of `text`. Fails with the number (from 1) of the first line that is not valid
// INI, or of the longest line when no buffer can be had for it.
tl::expected<IniValues, std::size_t> parse_ini(const std::string& text);

}  // namespace my
