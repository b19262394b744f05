// The table analysis's text and number routines.
#include "my/table.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace my {
namespace {

// Spaces, CR and LF are removed everywhere, but tabs only at the ends.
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

// Only names in both maps count: a gives 1-4 and b gives 5-1, so the square root of 9 + 16 is 5.
// With no shared names the result is 0.
TEST(EuclideanHashDistance, OverCommonNamesOnly) {
    EXPECT_EQ(
        euclidean_hash_distance({{"a", 1}, {"b", 5}, {"c", 9}}, {{"a", 4}, {"b", 1}, {"d", 0}}),
        5.0);
    EXPECT_EQ(euclidean_hash_distance({{"a", 1}}, {{"b", 2}}), 0.0);
}

TEST(RealFault, Descriptions) {
    EXPECT_EQ(real_fault(""), "cannot parse float from empty string");
    EXPECT_EQ(real_fault("x"), "invalid float literal");
}

// Each item is quoted and an inner quote is backslash-escaped.
TEST(DebugList, QuotedAndEscaped) {
    EXPECT_EQ(debug_list({"a", "b\"c"}), "[\"a\", \"b\\\"c\"]");
    EXPECT_EQ(debug_list({}), "[]");
}

}  // namespace
}  // namespace my
