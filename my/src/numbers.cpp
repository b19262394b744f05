#include "my/numbers.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace my {

namespace {

// Characters that a terminal would not show as themselves: controls, invisible format
// characters (zero-width space, byte order mark), line and paragraph separators, blanks other
// than the plain one, and code points that no Unicode version known here has assigned.
bool is_shown_escaped(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_UNASSIGNED:
            return true;
        case U_SPACE_SEPARATOR:
            return c != ' ';
        default:
            return false;
    }
}

std::optional<std::string> special_text(double x) {
    if (std::isnan(x)) return std::string("NaN");
    if (std::isinf(x)) return std::string(x > 0 ? "inf" : "-inf");
    return std::nullopt;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the leading significant digit of a syntactically valid decimal
// number (without sign); used to tell an overflow from an underflow.
long long leading_exponent(std::string_view s) {
    std::size_t i = 0;
    long long int_digits = 0;
    long long first_nonzero = -1;
    long long position = 0;
    for (; i < s.size() && (is_digit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') continue;
        if (first_nonzero < 0 && s[i] != '0') first_nonzero = position;
        ++position;
    }
    for (std::size_t k = 0; k < s.size() && is_digit(s[k]); ++k) ++int_digits;
    long long exponent = 0;
    if (i < s.size()) {  // e or E
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        for (; i < s.size(); ++i) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    if (first_nonzero < 0) return std::numeric_limits<long long>::min();
    return int_digits - 1 - first_nonzero + exponent;
}

// How many blanks make `text` `width` characters wide. A character is a code point: every
// byte but the continuation bytes of UTF-8 starts one.
std::size_t blanks_to_fill(std::string_view text, std::size_t width) {
    const auto characters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    return characters < width ? width - characters : 0;
}

bool is_decimal_syntax(std::string_view s) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == s.size();
}

// The powers of ten that a double holds exactly, looked up rather than computed (the same
// values std::pow gives): every report row rounds several numbers, and a flow file holds
// millions of them.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Decimal digits with at most one point and no exponent ("12", "0.25", "5.", ".5"), whose
// digits read as a whole number m of at most 2^53 and whose point stands k ≤ 22 places
// from the end: m and 10^k are exact doubles, so m / 10^k is one correctly rounded division,
// the value from_chars gives. Flow files hold millions of such numbers; anything else is read
// the general way.
std::optional<double> plain_decimal(std::string_view s) {
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    std::uint64_t m = 0;
    std::size_t digits = 0;
    std::size_t point = s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            // 19 digits cannot overflow 64 bits; more leave the fast path.
            if (++digits > 19) return std::nullopt;
            m = 10 * m + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && point == s.size()) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    const std::size_t decimals = point == s.size() ? 0 : s.size() - point - 1;
    if (digits == 0 || m > kExactLimit || decimals >= kPowersOfTen.size()) return std::nullopt;
    return static_cast<double>(m) / kPowersOfTen[decimals];
}

// 10^decimals; exact up to 10^22.
double power_of_ten(int decimals) {
    return decimals >= 0 && decimals < static_cast<int>(kPowersOfTen.size())
               ? kPowersOfTen[static_cast<std::size_t>(decimals)]
               : std::pow(10.0, decimals);
}

// The most decimals that round_to and append_rounded round exactly (see there).
constexpr int kExactRoundingDecimals = 4;

// The exact product fraction · scale rounded half away from zero to a whole number, for a
// fraction in [0, 1) and a scale of 10^d up to 10^4, with no precision beyond the double's.
// The product rounded to a double lies on the same side of every half as the exact one, or
// on the half itself; there the remainder that fma gives exactly (its sign the side of the
// exact product) settles the tie.
double rounded_product(double fraction, double scale) {
    const double product = fraction * scale;
    const double rounded = std::round(product);
    if (rounded - product == 0.5 && std::fma(fraction, scale, -product) < 0.0) {
        return rounded - 1.0;
    }
    return rounded;
}

}  // namespace

double round_to(double x, int decimals) {
    const double scale = power_of_ten(decimals);
    // Nothing beyond 4 decimals is promised exact: the product is taken in long double, as
    // precise as the machine has it, which keeps the comparisons of differences at 10
    // decimals as they were.
    if (decimals < 0 || decimals > kExactRoundingDecimals || !std::isfinite(x)) {
        return static_cast<double>(std::round(static_cast<long double>(x) * scale)) / scale;
    }
    const double magnitude = std::fabs(x);
    // From 2^53 up a double is a whole number, so is its exact product with the scale, and
    // rounding that to a double is the only rounding. Below, the whole part and the fraction
    // are rounded apart, and fma adds them with one rounding to the double nearest the
    // exactly rounded product.
    double rounded = magnitude * scale;
    if (magnitude < 0x1p53) {
        const double whole_part = std::trunc(magnitude);
        rounded = std::fma(whole_part, scale, rounded_product(magnitude - whole_part, scale));
    }
    // A negative value that rounds to zero stays negative zero.
    return std::copysign(rounded / scale, x);
}

void append_rounded(std::string& out, double x, int decimals, std::size_t width) {
    if (decimals < 0 || decimals > kExactRoundingDecimals || !std::isfinite(x)) {
        append_fixed(out, round_to(x, decimals), decimals, width);
        return;
    }
    const double magnitude = std::fabs(x);
    // From 2^53 up every double is a whole number: nothing is rounded off, and the fixed form
    // writes its exact digits.
    if (magnitude >= 0x1p53) {
        append_fixed(out, x, decimals, width);
        return;
    }
    // The whole part and the fraction of a double below 2^53 are doubles themselves, taken
    // apart exactly, and the fraction is rounded from its exact product, so the rounding is
    // that of the double's exact value, at every magnitude.
    const double whole_part = std::trunc(magnitude);
    const auto scale = static_cast<std::uint64_t>(power_of_ten(decimals));
    auto whole = static_cast<std::uint64_t>(whole_part);
    auto fraction = static_cast<std::uint64_t>(
        rounded_product(magnitude - whole_part, static_cast<double>(scale)));
    if (fraction == scale) {
        ++whole;
        fraction = 0;
    }
    // Sign, 16 digits of 2^53 and 4 decimals with the point fit.
    std::array<char, 24> text{};
    char* const end = text.data() + text.size();
    char* first = end;
    for (int k = 0; k < decimals; ++k, fraction /= 10)
        *--first = static_cast<char>('0' + fraction % 10);
    if (decimals > 0) *--first = '.';
    do {
        *--first = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // A negative value that rounds to zero keeps its minus sign.
    if (std::signbit(x)) *--first = '-';
    const auto size = static_cast<std::size_t>(end - first);
    if (size < width) out.append(width - size, ' ');
    out.append(first, size);
}

std::string plain_number(double x) {
    if (auto special = special_text(x)) return *special;
    std::array<char, 400> buffer{};
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string fixed(double x, int decimals) {
    std::string out;
    append_fixed(out, x, decimals, 0);
    return out;
}

void append_fixed(std::string& out, double x, int decimals, std::size_t width) {
    if (auto special = special_text(x)) return append_padded(out, *special, width);
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), FMT_COMPILE("{:.{}f}"), x, decimals);
    append_padded(out, std::string_view(text.data(), text.size()), width);
}

std::string debug_real(double x) {
    if (auto special = special_text(x)) return *special;
    const double magnitude = std::fabs(x);
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16)) return exponent_number(x);
    std::string text = plain_number(x);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string exponent_number(double x) {
    if (auto special = special_text(x)) return *special;
    std::array<char, 64> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                   std::chars_format::scientific)
                         .ptr;
    // to_chars writes "1e-05" and "1.5e+16": the sign of a positive exponent and its
    // leading zeros go.
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const auto e = text.find('e');
    std::string result(text.substr(0, e + 1));
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '-') result += '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    result += exponent;
    return result;
}

std::string debug_text(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, text.size(), c);
        if (c < 0) {
            // Not a character at all: each byte of the ill-formed sequence by its value.
            for (std::size_t b = start; b < i; ++b) out += fmt::format("\\x{:02X}", bytes[b]);
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (is_shown_escaped(c)) {
                    out += fmt::format("\\u{{{:x}}}", c);
                } else {
                    out.append(text.substr(start, i - start));
                }
        }
    }
    out += '"';
    return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
    std::string out;
    append_padded(out, text, width);
    return out;
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
    out.append(blanks_to_fill(text, width), ' ');
    out.append(text);
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::string out(text);
    out.append(blanks_to_fill(text, width), ' ');
    return out;
}

std::optional<double> parse_real(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
    if (const auto plain = plain_decimal(body)) return sign * *plain;
    if (!is_decimal_syntax(body)) return std::nullopt;
    double value = 0.0;
    auto result =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = leading_exponent(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return sign * value;
}

}  // namespace my
