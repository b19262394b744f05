/*
 * Tests parse_aggregation, which matches a name to an Aggregation regardless of case and otherwise
 * reports the fully lowercased text, and aggregation_name, which gives each value's capitalized
 * name.
 */
#include "my/structs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The match ignores case only; every casing of the three names succeeds.
TEST(StructsTest, ParseAggregationIgnoresCase) {
    struct Case {
        std::string text;
        my::Aggregation expected;
    };
    const Case cases[] = {
        {"sum", my::Aggregation::Sum},         {"SUM", my::Aggregation::Sum},
        {"sUm", my::Aggregation::Sum},         {"average", my::Aggregation::Average},
        {"AVERAGE", my::Aggregation::Average}, {"none", my::Aggregation::None},
        {"None", my::Aggregation::None},
    };
    for (const auto& c : cases) {
        const auto parsed = my::parse_aggregation(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

// The text is not trimmed, so blanks fail and stay in the message. Look-alike letters fail and
// show their Unicode lowercase: 'ΣUM' with a Greek sigma reports 'σum'.
TEST(StructsTest, ParseAggregationShowsTheLowerCasedTextOnFailure) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {" sum", "Unknown aggregation:  sum"},
        {"sum ", "Unknown aggregation: sum "},
        {"MAX", "Unknown aggregation: max"},
        {"", "Unknown aggregation: "},
        {"ΣUM", "Unknown aggregation: σum"},
        {"AVERAGΕ", "Unknown aggregation: averagε"},
        {"İ", "Unknown aggregation: i\u0307"},
        {"\uFF33\uFF35\uFF2D\u01C4", "Unknown aggregation: \uFF53\uFF55\uFF4D\u01C6"},
        {"\U00010400VERAGE", "Unknown aggregation: \U00010428verage"},
    };
    for (const auto& c : cases) {
        const auto parsed = my::parse_aggregation(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.message);
    }
}

TEST(StructsTest, AggregationNames) {
    EXPECT_EQ(my::aggregation_name(my::Aggregation::None), "None");
    EXPECT_EQ(my::aggregation_name(my::Aggregation::Sum), "Sum");
    EXPECT_EQ(my::aggregation_name(my::Aggregation::Average), "Average");
}

}  // namespace
