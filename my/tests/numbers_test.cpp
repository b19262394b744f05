#include "my/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    double value;
    std::string text;
};

TEST(NumbersTest, PlainNumberIsShortestRoundTripWithoutExponent) {
    const TextCase cases[] = {
        {2.0, "2"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-3.25, "-3.25"},
        {123456.789, "123456.789"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0, "0"},
        {-0.0, "-0"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::plain_number(c.value), c.text) << c.text;
}

TEST(NumbersTest, RoundToRoundsHalfAwayFromZeroAfterScaling) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {1.23456, 4, 1.2346},
        // 1.005 × 100 is 100.49999999999999 in binary, so it rounds down.
        {1.005, 2, 1.0},
        {10.02499, 2, 10.02},
        // The double nearest 123456789.01235 lies just below it, so its exact product with
        // 10^4 rounds down, though that product rounded to a double is a half exactly.
        {123456789.01235, 4, 123456789.0123},
        {-123456789.01235, 4, -123456789.0123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(my::round_to(c.value, c.decimals), c.expected) << c.value;
    }
}

TEST(NumbersTest, RoundToKeepsTheSignOfANegativeValueRoundedToZero) {
    const double rounded = my::round_to(-0.00004, 4);
    EXPECT_EQ(rounded, 0.0);
    EXPECT_TRUE(std::signbit(rounded));
    EXPECT_EQ(my::plain_number(rounded), "-0");
    EXPECT_EQ(my::fixed(rounded, 4), "-0.0000");
}

TEST(NumbersTest, FixedRoundsTheBinaryValueTiesToEven) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const Case cases[] = {
        {0.25, 1, "0.2"},   {0.75, 1, "0.8"},
        {0.35, 1, "0.3"},   {2.5, 0, "2"},
        {1.5, 2, "1.50"},   {-1.005, 2, "-1.00"},
        {-0.0, 2, "-0.00"}, {1e21, 1, "1000000000000000000000.0"},
        {kNaN, 2, "NaN"},   {kInf, 2, "inf"},
        {-kInf, 2, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::fixed(c.value, c.decimals), c.text) << c.text;
}

TEST(NumbersTest, AppendRoundedRoundsHalfAwayThenWritesTheFixedFormPadded) {
    struct Case {
        double value;
        int decimals;
        std::size_t width;
        std::string text;
    };
    const Case cases[] = {
        {1.5, 4, 8, "  1.5000"},
        {1.5, 4, 2, "1.5000"},
        {2.5, 0, 3, "  3"},
        {-2.5, 0, 0, "-3"},
        {0.125, 2, 0, "0.13"},
        {-0.125, 2, 6, " -0.13"},
        // The double nearest 0.00005 lies just above it.
        {0.00005, 4, 0, "0.0001"},
        {-0.00005, 4, 0, "-0.0001"},
        {0.0, 4, 8, "  0.0000"},
        {-0.0, 4, 8, " -0.0000"},
        {-0.00004, 4, 0, "-0.0000"},
        // The double just below 0.00185 lies below the tie, though its product with 10^4
        // rounded to a double is the half 18.5.
        {std::nextafter(0.00185, 0.0), 4, 0, "0.0018"},
        {123456789.01235, 4, 0, "123456789.0123"},
        {1234.5, 22, 0, "1234.5000000000000000000000"},
        // 2^38 + 2^-1 and 2^38 + 2^-14: their decimals written from the whole number just
        // below 2^52, the first place where the doubles lie 10^-4 apart.
        {274877906944.5, 4, 0, "274877906944.5000"},
        {274877906944.00006103515625, 4, 0, "274877906944.0001"},
        // 2^40 + 2^-12: past 2^52 units of the last decimal.
        {1099511627776.000244140625, 4, 0, "1099511627776.0002"},
        // A whole number past 2^53 units of the last decimal, where the rounded value as a
        // quotient of doubles would read 15559096507495.0020.
        {15559096507495.0, 4, 0, "15559096507495.0000"},
        // 2^44 + 1/32, a tie at 4 decimals, and 2^51 + 1/2.
        {17592186044416.03125, 4, 0, "17592186044416.0313"},
        {-17592186044416.03125, 4, 0, "-17592186044416.0313"},
        {2251799813685248.5, 4, 0, "2251799813685248.5000"},
        {9007199254740992.0, 4, 0, "9007199254740992.0000"},
        {1e20, 4, 0, "100000000000000000000.0000"},
        {kNaN, 4, 8, "     NaN"},
        {kInf, 4, 8, "     inf"},
        {-kInf, 4, 0, "-inf"},
    };
    for (const auto& c : cases) {
        std::string out = "|";
        my::append_rounded(out, c.value, c.decimals, c.width);
        EXPECT_EQ(out, "|" + c.text) << c.text;
    }
}

// x rounded half away from zero to `decimals` decimals, by integer arithmetic on the double's
// exact value m · 2^e (|x| below 2^64): m · 10^d is shifted by e with the bits shifted out
// deciding the rounding.
__extension__ using Int128 = unsigned __int128;
std::string exactly_rounded(double x, int decimals) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    Int128 unit = 1;
    for (int k = 0; k < decimals; ++k) unit *= 10;
    Int128 scaled = mantissa * unit;
    if (exponent >= 0) {
        scaled <<= exponent;
    } else {
        const int shift = -exponent;
        const bool half_or_more = shift <= 127 && ((scaled >> (shift - 1)) & 1) != 0;
        scaled = shift < 128 ? (scaled >> shift) + (half_or_more ? 1 : 0) : 0;
    }
    std::string text = std::signbit(x) ? "-" : "";
    text += std::to_string(static_cast<std::uint64_t>(scaled / unit));
    if (decimals > 0) {
        const std::string fraction = std::to_string(static_cast<std::uint64_t>(scaled % unit));
        text += '.';
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

// Doubles at every magnitude up to 2^64, of either sign, with the ones where rounding is
// hard: ties, n + k/2^(d+1) with k odd, a tie at d decimals, wherever a double holds it (up
// to 2^51 at 1 decimal, 2^48 at 4), and the doubles nearest a decimal tie (k + 1/2) / 10^d
// and their neighbours, whose product with 10^d rounded to a double is often the half.
std::vector<double> hard_values() {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> values;
    for (int exponent = -20; exponent < 64; ++exponent) {
        for (int k = 0; k < 400; ++k) {
            const double value = std::ldexp(mantissa(random), exponent);
            values.push_back(value);
            for (int bits = 1; bits <= 5 && exponent < 53 - bits; ++bits) {
                const double halves = std::ldexp(1.0, bits - 1);
                values.push_back((2 * std::floor(value * halves) + 1) / (2 * halves));
            }
            for (double scale = 1; k < 40 && scale <= 1e4 && value * scale < 0x1p52; scale *= 10) {
                const double tie = (std::floor(value * scale) + 0.5) / scale;
                values.insert(values.end(),
                              {tie, std::nextafter(tie, 0.0), std::nextafter(tie, kInf)});
            }
        }
    }
    const std::size_t positive = values.size();
    for (std::size_t k = 0; k < positive; ++k) values.push_back(-values[k]);
    return values;
}

// The written decimals are the exact rounding of the double at every magnitude up to 2^64.
TEST(NumbersTest, AppendRoundedWritesTheExactRoundingOfTheDouble) {
    const std::vector<double> values = hard_values();
    for (int decimals = 0; decimals <= 4; ++decimals) {
        for (const double value : values) {
            std::string written;
            my::append_rounded(written, value, decimals, 0);
            ASSERT_EQ(written, exactly_rounded(value, decimals))
                << std::hexfloat << value << " with " << decimals << " decimals";
        }
    }
}

// Where the rounded value times 10^d is a whole number a double holds, round_to gives the
// double nearest the exactly rounded decimal.
TEST(NumbersTest, RoundToRoundsTheExactValueOfTheDouble) {
    const std::vector<double> values = hard_values();
    for (int decimals = 0; decimals <= 4; ++decimals) {
        for (const double value : values) {
            if (std::fabs(value) * std::pow(10.0, decimals) >= 0x1p52) continue;
            const std::string exact = exactly_rounded(value, decimals);
            ASSERT_EQ(my::round_to(value, decimals), std::strtod(exact.c_str(), nullptr))
                << std::hexfloat << value << " with " << decimals << " decimals";
        }
    }
}

TEST(NumbersTest, DebugRealAlwaysShowsARealAndSwitchesToExponentAtTheEnds) {
    const TextCase cases[] = {
        {4.0, "4.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {-2.5e-7, "-2.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {1e300, "1e300"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::debug_real(c.value), c.text) << c.text;
}

TEST(NumbersTest, DebugTextQuotesAndEscapes) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"abc", R"("abc")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"l1\nl2\r\t", R"("l1\nl2\r\t")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"é'ü", R"("é'ü")"},
        // Next line and the other C1 controls are controls too (Cc).
        {"a\u0085b\u009b", R"("a\u{85}b\u{9b}")"},
        // Invisible format characters (Cf): zero-width space, soft hyphen, byte order mark,
        // right-to-left override, language tag.
        {"\u200b\u00ad\ufeff\u202e\U000E0001", R"("\u{200b}\u{ad}\u{feff}\u{202e}\u{e0001}")"},
        // Line and paragraph separators (Zl, Zp).
        {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
        // Blanks other than the plain one (Zs): no-break, ideographic, narrow no-break.
        {"a b\u00a0c\u3000d\u202f", R"("a b\u{a0}c\u{3000}d\u{202f}")"},
        // Unassigned code points, noncharacters among them.
        {"\u0378\uffff\U000E0000\U0010FFFF", R"("\u{378}\u{ffff}\u{e0000}\u{10ffff}")"},
        // Printable characters stay: letters, symbols, ideographs, emoji, a combining accent,
        // a private-use character.
        {"é€中😀e\u0301\ue000", "\"é€中😀e\u0301\ue000\""},
        // Bytes that are no UTF-8: a stray byte, a cut sequence, an encoded surrogate.
        {"a\xff"
         "b",
         R"("a\xFFb")"},
        {"\xe2\x80", R"("\xE2\x80")"},
        {"\xed\xa0\x80!", R"("\xED\xA0\x80!")"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::debug_text(c.input), c.expected) << c.expected;
}

TEST(NumbersTest, PadLeftCountsCharactersAndNeverCuts) {
    EXPECT_EQ(my::pad_left("ab", 4), "  ab");
    EXPECT_EQ(my::pad_left("é", 3), "  é");
    EXPECT_EQ(my::pad_left("abcdef", 3), "abcdef");
    EXPECT_EQ(my::pad_left("", 2), "  ");
}

TEST(NumbersTest, PadRightCountsCharactersAndNeverCuts) {
    EXPECT_EQ(my::pad_right("ab", 4), "ab  ");
    EXPECT_EQ(my::pad_right("äb", 3), "äb ");
    EXPECT_EQ(my::pad_right("abcde", 3), "abcde");
    EXPECT_EQ(my::pad_right("", 2), "  ");
}

TEST(NumbersTest, ExponentNumberHasTheShortestMantissaAndABareExponent) {
    const TextCase cases[] = {
        {1e-10, "1e-10"},     {2500, "2.5e3"},
        {0.0, "0e0"},         {-0.0, "-0e0"},
        {-1.5e-7, "-1.5e-7"}, {1.0, "1e0"},
        {0.1, "1e-1"},        {1.7976931348623157e308, "1.7976931348623157e308"},
        {5e-324, "5e-324"},   {kNaN, "NaN"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::exponent_number(c.value), c.text) << c.text;
}

TEST(NumbersTest, ParseRealAcceptsTheSystemSyntax) {
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"12", 12.0},
        {"00012", 12.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"+1", 1.0},
        {"-2.5e3", -2500.0},
        {"1E+2", 100.0},
        {"1e-2", 0.01},
        {"0.1", 0.1},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0e999999", 0.0},
        {"inf", kInf},
        {"-Infinity", -kInf},
        {"INFINITY", kInf},
        {"+iNf", kInf},
    };
    for (const auto& c : cases) {
        const auto parsed = my::parse_real(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
    for (const std::string nan : {"nan", "NaN", "-NAN", "+nan"}) {
        const auto parsed = my::parse_real(nan);
        ASSERT_TRUE(parsed.has_value()) << nan;
        EXPECT_TRUE(std::isnan(*parsed)) << nan;
    }
    const auto negative_zero = my::parse_real("-0");
    ASSERT_TRUE(negative_zero.has_value());
    EXPECT_TRUE(std::signbit(*negative_zero));
}

// Plain decimals whose digits fit in 53 bits are read by a shorter path than the others: on
// either path, every one must give the double that strtod, another reader, gives.
TEST(NumbersTest, ParseRealReadsPlainDecimalsAsStrtodDoes) {
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string digits;
        for (std::uint64_t d = 1 + next() % 19; d > 0; --d)
            digits += static_cast<char>('0' + next() % 10);
        // A point before, inside or after the digits, or none.
        const std::size_t point = next() % (digits.size() + 2);
        std::string text = next() % 2 == 0 ? "-" : "";
        text +=
            point <= digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
        const auto parsed = my::parse_real(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(*parsed, expected) << text;
        ASSERT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
    }
}

TEST(NumbersTest, ParseRealRejectsEverythingElse) {
    const std::string rejected[] = {
        "",          "1e",   " 1",  "1 ",    "+",    "-",    ".",     "e5",   "1e+",
        "1e5.5",     "0x10", "1,5", "1.2.3", "++1",  "+-1",  "infin", "nanx", "in",
        "infinityy", "1f",   "１",  "1_000", "1e 5", "-.e1", "\t1",
    };
    for (const auto& text : rejected) EXPECT_FALSE(my::parse_real(text).has_value()) << text;
}

}  // namespace
