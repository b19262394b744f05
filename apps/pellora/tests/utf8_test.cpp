/*
 * Checks that lossy UTF-8 decoding turns each ill-formed stretch of bytes into replacements and
 * that validation agrees with it, and that trimming strips white space, both ASCII and multi-byte,
 * from the two ends only.
 */
#include "pellora/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

const std::string replacement = "\xEF\xBF\xBD";

TEST(Utf8, DecodeReplacesEachIllFormedSubsequenceOnce) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // A cut-off sequence is expected to give one replacement, while the overlong, surrogate and
    // beyond-range forms give one per byte.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
        {"a\xFF\xFE"
         "b",
         "a" + replacement + replacement + "b"},
        {"cut \xE2\x82 off", "cut " + replacement + " off"},
        {"end \xF0\x9F\x94", "end " + replacement},
        {"overlong \xC0\xAF", "overlong " + replacement + replacement},
        {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
        {"beyond \xF4\x90\x80\x80",
         "beyond " + replacement + replacement + replacement + replacement},
        {"stray \x80", "stray " + replacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_lossy(c.bytes), c.text) << c.bytes;
        // The bytes count as valid exactly when decoding changed nothing, which holds here because
        // no valid input already contains the replacement bytes.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
    }
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"  Anna\r", "Anna"},
        {"\tMary Ann \xC2\xA0", "Mary Ann"},
        {"\xE3\x80\x80Zo\xC3\xAB\xE2\x80\xA8", "Zo\xC3\xAB"},
        {" \r\n\t", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace pellora
