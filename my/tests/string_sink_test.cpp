/*
 * Checks that StringSink appends each emitted text plus one line break, and that take_text hands
 * the text over and leaves the sink empty.
 */
#include "my/string_sink.hpp"

#include <gtest/gtest.h>

namespace my {
namespace {

TEST(StringSink, AppendsEachLineAndOneLineBreak) {
    StringSink sink;
    sink.emit("a");
    sink.emit("");
    sink.emit("\nb\nc");
    EXPECT_EQ(sink.text(), "a\n\n\nb\nc\n");
    EXPECT_EQ(sink.take_text(), "a\n\n\nb\nc\n");
    EXPECT_EQ(sink.text(), "");
}

}  // namespace
}  // namespace my
