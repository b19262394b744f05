// Text helpers shared by the readers and reports: the sectioned text syntax, trimming,
// lower-casing and the signed two-decimal column form.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace my {

// The sections of a text in the sectioned text syntax, in the order they first appear in
// the file. A later section of the same name replaces the content of the earlier one and
// keeps its place. A content holds one statement per line, trimmed as a whole.
class Sections {
  public:
    // The content of the section named exactly `name`, or nullptr.
    const std::string* find(std::string_view name) const;
    // Stores `content` under `name`, replacing an earlier section of that name.
    void store(std::string name, std::string content);

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

  private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::vector<std::pair<std::string, std::string>> entries_;
    // Position in entries_ by name, so a file of many sections is still read in linear time.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> positions_;
};

// Cuts `text` into sections: headers in square brackets, statements ended by ";", comments
// from "#" to the end of the line. Fails on the first faulty line with
// "Data section should be comma separated: {}" or
// "[Warning] semicolon is missing at line: '{}' ".
tl::expected<Sections, std::string> parse_sections(std::string_view text);

// A section as views of the text it was cut from: its name and its statement lines (each
// trimmed, its comment cut off, holding at least one ";"), in file order. Its content in
// Sections is these lines joined, each ";" a line break, trimmed.
struct SectionLines {
    std::string_view name;
    std::vector<std::string_view> lines;
};

// The sections of `text` as parse_sections cuts them, in the same order and with the same
// failures, without copying the text: a reader of a large file reads the statements where
// they stand.
tl::expected<std::vector<SectionLines>, std::string> parse_section_lines(std::string_view text);

// `text` without Unicode white space at either end.
std::string_view trim(std::string_view text);

// `text` with every character in `removed` taken out.
std::string remove_chars(std::string_view text, std::string_view removed);

// `text` split at every `separator`; empty pieces are kept ("" gives one empty piece).
std::vector<std::string_view> split(std::string_view text, char separator);

// `text` in lower case by Unicode's full lower-casing, the same in every language (İ becomes
// i and a combining dot above, Σ at the end of a word ς); a character may change its
// length, and bytes that are not well-formed UTF-8 stay as they are.
std::string to_lower(std::string_view text);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with every maximal ill-formed UTF-8 subsequence replaced by U+FFFD, so that paths
// from the operating system can be shown in messages.
std::string utf8_lossy(std::string_view text);

// x with 2 decimals, preceded by a blank when x is not negative (zero of either sign and
// +inf included), so signed columns line up: 1.5 → " 1.50", -1.5 → "-1.50", NaN → "NaN".
std::string fmt_signed(double x);

}  // namespace my
