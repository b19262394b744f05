/*
 * Checks, repairs and trims UTF-8 with one decoder, step_at, which walks the bytes one character
 * or one ill-formed run at a time. decode_lossy writes one replacement character per ill-formed
 * run, and trim_white_space treats ill-formed bytes as content.
 */
#include "pellora/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace pellora {
namespace {

// One step through a byte sequence: either a well-formed character of `length` bytes, or an
// ill-formed subsequence of `length` bytes that stands for one replacement character.
struct Step {
    std::size_t length;
    bool valid;
    char32_t code_point;
};

Step step_at(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {1, true, lead};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code_point = 0;
    // The narrower second-byte bounds set below rule out overlong forms, surrogates and code
    // points past U+10FFFF. Leads C0, C1 and F5 to FF, and stray continuation bytes, fall to the
    // last branch and fail alone.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // excludes the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return {1, false, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        // An ill-formed run is the bytes valid so far, so the offending byte starts the next step.
        // E0 80 gives two replacements, one per byte, while E2 82 41 gives one replacement and
        // then the letter.
        if (at + k >= bytes.size()) return {k, false, 0};
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (next < lo || next > hi) return {k, false, 0};
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {length, true, code_point};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Step step = step_at(bytes, at);
        if (!step.valid) return false;
        at += step.length;
    }
    return true;
}

std::string decode_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Step step = step_at(bytes, at);
        if (step.valid) {
            text.append(bytes.substr(at, step.length));
        } else {
            text.append("\xEF\xBF\xBD");
        }
        at += step.length;
    }
    return text;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Step step = step_at(text, at);
        if (!step.valid || !is_white_space(step.code_point)) {
            if (first == text.size()) first = at;
            end = at + step.length;
        }
        at += step.length;
    }
    // All white space, or empty text, gives an empty view, since `first` then stays at the size
    // and `end` at 0.
    if (first >= end) return {};
    return text.substr(first, end - first);
}

}  // namespace pellora
