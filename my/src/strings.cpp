#include "my/strings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include <fmt/format.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include "my/messages.hpp"
#include "my/numbers.hpp"

namespace my {

namespace {

// The longest piece of text that ICU's 32-bit lengths can hold.
constexpr std::size_t kLargestPiece = std::numeric_limits<std::int32_t>::max();

// Byte length of the white-space character that starts at text[i], or 0. Works on the raw
// bytes, so ill-formed input is never read past its end and never taken for white space.
std::size_t space_at_start(std::string_view text) {
    if (text.empty()) return 0;
    const auto b = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
    };
    const unsigned char c = b(0);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
    if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b(1) == 0x80) {
        const unsigned char d = b(2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    }
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Byte length of the white-space character that ends `text`, or 0.
std::size_t space_at_end(std::string_view text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        if (space_at_start(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

}  // namespace

const std::string* Sections::find(std::string_view name) const {
    const auto found = positions_.find(name);
    return found == positions_.end() ? nullptr : &entries_[found->second].second;
}

void Sections::store(std::string name, std::string content) {
    const auto found = positions_.find(std::string_view(name));
    if (found != positions_.end()) {
        entries_[found->second].second = std::move(content);
        return;
    }
    positions_.emplace(name, entries_.size());
    entries_.emplace_back(std::move(name), std::move(content));
}

namespace {

// The content of a section: its statement lines joined, every ';' turned into a line break,
// blanks trimmed from both ends.
std::string section_content(const std::vector<std::string_view>& lines) {
    std::size_t size = 0;
    for (const std::string_view line : lines) size += line.size();
    std::string content;
    content.reserve(size);
    for (const std::string_view line : lines) content.append(line);
    char* const end = content.data() + content.size();
    for (char* p = content.data();
         (p = static_cast<char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)))); ++p) {
        *p = '\n';
    }
    const std::string_view kept = trim(content);
    const std::size_t start = static_cast<std::size_t>(kept.data() - content.data());
    content.resize(start + kept.size());
    content.erase(0, start);
    return content;
}

// The line of `text` that starts at `pos`, without its line break; `pos` moves past it.
std::string_view next_line(std::string_view text, std::size_t& pos) {
    const std::size_t end = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return line;
}

bool is_header(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The first `c` of a text at or after a position, for positions that never move back: the
// text is searched once in all, however many lines ask, so a long line costs one pass.
class NextChar {
  public:
    NextChar(std::string_view text, char c) : text_(text), c_(c), found_(text.find(c)) {}

    std::size_t at_or_after(std::size_t pos) {
        if (found_ < pos) found_ = text_.find(c_, pos);
        return found_;
    }

  private:
    std::string_view text_;
    char c_;
    std::size_t found_;
};

// The sections read so far, and the one whose lines are being read. A section of a name met
// before takes the place of the earlier one; statements before the first header, or under an
// empty name, belong to no section.
class SectionList {
  public:
    bool in(std::string_view name) const {
        return current_ != kNone && sections_[current_].name == name;
    }

    void start(std::string_view name) {
        current_ = kNone;
        if (name.empty()) return;
        const auto [found, added] = positions_.emplace(name, sections_.size());
        if (added) {
            sections_.push_back(SectionLines{name, {}});
        } else {
            sections_[found->second].lines.clear();
        }
        current_ = found->second;
    }

    void add(std::string_view line) {
        if (current_ != kNone) sections_[current_].lines.push_back(line);
    }

    std::vector<SectionLines> release() { return std::move(sections_); }

  private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::vector<SectionLines> sections_;
    // Position in sections_ by name, so a file of many sections is still read in linear time.
    std::unordered_map<std::string_view, std::size_t> positions_;
    std::size_t current_ = kNone;
};

}  // namespace

tl::expected<std::vector<SectionLines>, std::string> parse_section_lines(std::string_view text) {
    SectionList sections;
    NextChar comment(text, '#');
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view line = trim(next_line(text, pos));
        if (sections.in("data") && std::count(line.begin(), line.end(), ';') >= 2) {
            return tl::make_unexpected(fmt::format(kDataNotCommaSeparated, line));
        }
        if (line.empty() || line.front() == '#') continue;
        const std::size_t start = static_cast<std::size_t>(line.data() - text.data());
        line = line.substr(0, comment.at_or_after(start) - start);
        if (is_header(line)) {
            sections.start(line.substr(1, line.size() - 2));
            continue;
        }
        // Searched from the end, where a statement line usually has its ";".
        if (line.rfind(';') == std::string_view::npos) {
            return tl::make_unexpected(fmt::format(kSemicolonMissing, line));
        }
        sections.add(line);
    }
    return sections.release();
}

tl::expected<Sections, std::string> parse_sections(std::string_view text) {
    auto lines = parse_section_lines(text);
    if (!lines) return tl::make_unexpected(std::move(lines.error()));
    Sections sections;
    for (const SectionLines& section : *lines) {
        sections.store(std::string(section.name), section_content(section.lines));
    }
    return sections;
}

std::string_view trim(std::string_view text) {
    while (const std::size_t length = space_at_start(text)) text.remove_prefix(length);
    while (const std::size_t length = space_at_end(text)) text.remove_suffix(length);
    return text;
}

std::string remove_chars(std::string_view text, std::string_view removed) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (removed.find(c) == std::string_view::npos) out += c;
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string to_lower(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    icu::StringByteSink<std::string> sink(&lowered);
    // ICU counts lengths in 32 bits: a longer text goes in pieces, each cut before a
    // character begins.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.size();
        if (end - start > kLargestPiece) {
            end = start + kLargestPiece;
            U8_SET_CP_START(bytes, start, end);
        }
        UErrorCode status = U_ZERO_ERROR;
        // The root locale: the same letters whatever language the user's session is set to.
        icu::CaseMap::utf8ToLower(
            "", 0, icu::StringPiece(text.data() + start, static_cast<std::int32_t>(end - start)),
            sink, nullptr, status);
        if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
        start = end;
    }
    return lowered;
}

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        // Most input is ASCII: check eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t block;
            std::memcpy(&block, text.data() + i, sizeof block);
            if ((block & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        if (i >= text.size()) break;
        UChar32 c = 0;
        U8_NEXT(bytes, i, text.size(), c);
        if (c < 0) return false;
    }
    return true;
}

std::string utf8_lossy(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        // An ill-formed sequence is taken as its longest start of a well-formed one, or
        // one byte, and stands for one replacement character.
        U8_NEXT(bytes, i, text.size(), c);
        if (c < 0) {
            out += "\uFFFD";
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

std::string fmt_signed(double x) {
    // NaN fails the test and is written without the blank.
    return x >= 0 ? fmt::format(" {}", fixed(x, 2)) : fixed(x, 2);
}

}  // namespace my
