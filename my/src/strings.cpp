#include "my/strings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "my/messages.hpp"
#include "my/numbers.hpp"

namespace my {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Utf8Step {
    // Bytes taken: the whole sequence when valid, else the maximal ill-formed subpart (>= 1).
    std::size_t length;
    bool valid;
    char32_t code;
};

bool in_range(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

Utf8Step decode_at(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, true, lead};
    std::size_t needed = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t code = 0;
    if (in_range(lead, 0xC2, 0xDF)) {
        needed = 1;
        code = lead & 0x1F;
    } else if (in_range(lead, 0xE0, 0xEF)) {
        needed = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (in_range(lead, 0xF0, 0xF4)) {
        needed = 3;
        code = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return {1, false, 0};
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (i + k >= text.size()) return {k, false, 0};
        const unsigned char c = byte(k);
        if (k == 1 ? !in_range(c, lo, hi) : !in_range(c, 0x80, 0xBF)) return {k, false, 0};
        code = (code << 6) | (c & 0x3F);
    }
    return {needed + 1, true, code};
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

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

char32_t lower_code(char32_t c) {
    const auto even_up = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi && c % 2 == 0; };
    const auto odd_up = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi && c % 2 == 1; };
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if ((c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) return c + 32;
    // Latin Extended-A
    if (even_up(0x100, 0x12F) || even_up(0x132, 0x137) || odd_up(0x139, 0x148) ||
        even_up(0x14A, 0x177) || odd_up(0x179, 0x17E)) {
        return c + 1;
    }
    if (c == 0x178) return 0xFF;
    // Greek and Coptic
    if (c == 0x370 || c == 0x372 || c == 0x376) return c + 1;
    if (c == 0x37F) return 0x3F3;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
    if (c == 0x3CF) return 0x3D7;
    if (even_up(0x3D8, 0x3EF)) return c + 1;
    if (c == 0x3F4) return 0x3B8;
    if (c == 0x3F7 || c == 0x3FA) return c + 1;
    if (c == 0x3F9) return 0x3F2;
    if (c >= 0x3FD && c <= 0x3FF) return c - 130;
    // Cyrillic and Cyrillic Supplement
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (even_up(0x460, 0x481) || even_up(0x48A, 0x4BF) || odd_up(0x4C1, 0x4CE) ||
        even_up(0x4D0, 0x52F)) {
        return c + 1;
    }
    if (c == 0x4C0) return 0x4CF;
    // Armenian
    if (c >= 0x531 && c <= 0x556) return c + 48;
    return c;
}

// Letters that have case, within the scripts to_lower handles; enough for the final-sigma
// rule, which looks at the neighbours of a capital sigma.
bool is_cased(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
    if (c >= 0xC0 && c <= 0x17F) return c != 0xD7 && c != 0xF7;
    if ((c >= 0x370 && c <= 0x373) || c == 0x376 || c == 0x377 || (c >= 0x37B && c <= 0x37D) ||
        c == 0x37F || c == 0x386 || (c >= 0x388 && c <= 0x38A) || c == 0x38C) {
        return true;
    }
    if ((c >= 0x38E && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3F5) || (c >= 0x3F7 && c <= 0x481)) {
        return true;
    }
    return (c >= 0x48A && c <= 0x52F) || (c >= 0x531 && c <= 0x556) || (c >= 0x560 && c <= 0x588);
}

bool is_case_ignorable(char32_t c) {
    switch (c) {
        case '\'':
        case '.':
        case ':':
        case '^':
        case '`':
        case 0xA8:
        case 0xAD:
        case 0xAF:
        case 0xB4:
        case 0xB7:
        case 0xB8:
        case 0x374:
        case 0x375:
        case 0x37A:
        case 0x384:
        case 0x385:
        case 0x387:
        case 0x559:
        case 0x55F:
        case 0x2018:
        case 0x2019:
        case 0x2024:
        case 0x2027:
            return true;
        default:
            return (c >= 0x2B0 && c <= 0x36F) || (c >= 0x483 && c <= 0x489);
    }
}

struct Decoded {
    char32_t code;
    bool valid;
    std::string_view bytes;
};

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
// blanks trimmed from both ends. `size` is the lines' total length.
std::string section_content(const std::vector<std::string_view>& lines, std::size_t size) {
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

// The section being read. Its statement lines are views of the file's text: the content is
// copied once, into a string of the right size, when the section ends.
class SectionReader {
  public:
    const std::string& name() const { return name_; }

    // Ends the section read so far (see `end`) and starts the one named `name`.
    void start(std::string_view name, Sections& sections) {
        end(sections);
        name_.assign(name);
        lines_.clear();
        size_ = 0;
    }

    void add(std::string_view line) {
        lines_.push_back(line);
        size_ += line.size();
    }

    // Stores the section's content; statements before the first header, or under an empty
    // name, belong to no section.
    void end(Sections& sections) {
        if (name_.empty()) return;
        sections.store(std::move(name_), section_content(lines_, size_));
        name_.clear();
    }

  private:
    std::string name_;
    std::vector<std::string_view> lines_;
    std::size_t size_ = 0;
};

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

}  // namespace

tl::expected<Sections, std::string> parse_sections(std::string_view text) {
    Sections sections;
    SectionReader section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view line = trim(next_line(text, pos));
        if (section.name() == "data" && std::count(line.begin(), line.end(), ';') >= 2) {
            return tl::make_unexpected(fmt::format(kDataNotCommaSeparated, line));
        }
        if (line.empty() || line.front() == '#') continue;
        line = line.substr(0, line.find('#'));
        if (is_header(line)) {
            section.start(line.substr(1, line.size() - 2), sections);
            continue;
        }
        if (line.find(';') == std::string_view::npos) {
            return tl::make_unexpected(fmt::format(kSemicolonMissing, line));
        }
        section.add(line);
    }
    section.end(sections);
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
    std::vector<Decoded> chars;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decode_at(text, i);
        chars.push_back({step.code, step.valid, text.substr(i, step.length)});
        i += step.length;
    }
    // A capital sigma at the end of a word becomes the final form.
    const auto cased_beyond = [&](std::size_t from, int direction) {
        for (auto k = static_cast<std::ptrdiff_t>(from); k >= 0 && k < std::ssize(chars);
             k += direction) {
            const Decoded& d = chars[static_cast<std::size_t>(k)];
            if (d.valid && is_case_ignorable(d.code)) continue;
            return d.valid && is_cased(d.code);
        }
        return false;
    };

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Decoded& d = chars[i];
        if (!d.valid) {
            out.append(d.bytes);
        } else if (d.code == 0x130) {
            append_utf8(out, 'i');
            append_utf8(out, 0x307);
        } else if (d.code == 0x3A3) {
            const bool word_final = i > 0 && cased_beyond(i - 1, -1) && !cased_beyond(i + 1, 1);
            append_utf8(out, word_final ? 0x3C2 : 0x3C3);
        } else {
            append_utf8(out, lower_code(d.code));
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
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
        const Utf8Step step = decode_at(text, i);
        if (!step.valid) return false;
        i += step.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decode_at(text, i);
        if (step.valid) {
            out.append(text.substr(i, step.length));
        } else {
            append_utf8(out, kReplacement);
        }
        i += step.length;
    }
    return out;
}

std::string fmt_signed(double x) {
    // NaN fails the test and is written without the blank.
    return x >= 0 ? fmt::format(" {}", fixed(x, 2)) : fixed(x, 2);
}

}  // namespace my
