// The table analysis's text and number routines.
#include "my/table.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace my {
namespace {

TEST(CleanString, RemovesBlanksAndLineBreaksKeepsInnerTabs) {
    EXPECT_EQ(clean_string(" a b\r\nc "), "abc");
    EXPECT_EQ(clean_string("\ta\tb\t"), "a\tb");
    EXPECT_EQ(clean_string(""), "");
}

TEST(Transpose, RowsBecomeColumns) {
    using Grid = std::vector<std::vector<std::string>>;
    EXPECT_EQ(transpose(Grid{{"a", "b"}, {"c", "d"}, {"e", "f"}}),
              (Grid{{"a", "c", "e"}, {"b", "d", "f"}}));
    EXPECT_EQ(transpose(Grid{}), Grid{});
}

TEST(EuclideanHashDistance, OverCommonNamesOnly) {
    EXPECT_EQ(
        euclidean_hash_distance({{"a", 1}, {"b", 5}, {"c", 9}}, {{"a", 4}, {"b", 1}, {"d", 0}}),
        5.0);
    EXPECT_EQ(euclidean_hash_distance({{"a", 1}}, {{"b", 2}}), 0.0);
}

TEST(ExponentNumber, ShortestMantissa) {
    EXPECT_EQ(exponent_number(1e-10), "1e-10");
    EXPECT_EQ(exponent_number(2500), "2.5e3");
    EXPECT_EQ(exponent_number(0), "0e0");
    EXPECT_EQ(exponent_number(-1.5e-7), "-1.5e-7");
}

TEST(PadRight, CountsCharacters) {
    EXPECT_EQ(pad_right("ab", 4), "ab  ");
    EXPECT_EQ(pad_right("äb", 3), "äb ");
    EXPECT_EQ(pad_right("abcde", 3), "abcde");
}

TEST(RealFault, Descriptions) {
    EXPECT_EQ(real_fault(""), "cannot parse float from empty string");
    EXPECT_EQ(real_fault("x"), "invalid float literal");
}

TEST(DebugList, QuotedAndEscaped) {
    EXPECT_EQ(debug_list({"a", "b\"c"}), "[\"a\", \"b\\\"c\"]");
    EXPECT_EQ(debug_list({}), "[]");
}

}  // namespace
}  // namespace my
