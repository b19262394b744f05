/*
 * Checks what engine::parse_pair returns for texts it accepts, and which message it gives for each
 * text it refuses. Each case's text is printed with a failure, so a failing case in the tables can
 * be found.
 */
#include "engine/common_args.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(CommonArgsTest, ParsePairReadsTwoRealsInOrder) {
    struct Case {
        std::string text;
        engine::Range expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Blank space around the whole text is trimmed, including the no-break space U+00A0 and the
    // ideographic space U+3000. The two numbers keep their order, so "5,2" gives 5 then 2.
    const Case cases[] = {
        {"2,5", {2.0, 5.0}},          {"  2,5 \t", {2.0, 5.0}},  {"5,2", {5.0, 2.0}},
        {"-1.5e1,+.5", {-15.0, 0.5}}, {"-inf,INF", {-inf, inf}}, {"\u00a02,5\u3000", {2.0, 5.0}},
    };
    for (const auto& c : cases) {
        const auto pair = engine::parse_pair(c.text);
        ASSERT_TRUE(pair.has_value()) << c.text << ": " << pair.error();
        EXPECT_EQ(*pair, c.expected) << c.text;
    }
}

TEST(CommonArgsTest, ParsePairMessages) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Space beside the comma is not trimmed: "2 ,5" fails on the first number and "2, 5" on the
    // second. The first fault in reading order is the one reported, so "x," names the first number
    // and "2,x,7" names the second before any count of values.
    const Case cases[] = {
        {"", "Invalid first number"},       {"a,5", "Invalid first number"},
        {"2 ,5", "Invalid first number"},   {",5", "Invalid first number"},
        {"2", "Missing second value"},      {"2 ", "Missing second value"},
        {"2, 5", "Invalid second number"},  {"2,", "Invalid second number"},
        {"2,x,7", "Invalid second number"}, {"2,5,7", "Too many values"},
        {"2,5,", "Too many values"},        {"x,", "Invalid first number"},
    };
    for (const auto& c : cases) {
        const auto pair = engine::parse_pair(c.text);
        ASSERT_FALSE(pair.has_value()) << c.text;
        EXPECT_EQ(pair.error(), c.message) << c.text;
    }
}

// NaN is read and kept rather than refused; isnan tests it because NaN never compares equal.
TEST(CommonArgsTest, ParsePairKeepsNotANumber) {
    const auto pair = engine::parse_pair("nan,1");
    ASSERT_TRUE(pair.has_value());
    EXPECT_TRUE(std::isnan(pair->first));
    EXPECT_EQ(pair->second, 1.0);
}

}  // namespace
