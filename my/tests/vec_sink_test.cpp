/*
 * Checks that VecSink keeps each emitted text as its own entry, unchanged: there is no splitting
 * on line breaks, and empty texts are kept.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "my/output.hpp"

namespace {

TEST(VecSink, KeepsEveryTextAsOneEntryUnchanged) {
    my::VecSink sink;
    sink.emit("a");
    sink.emit("\nfirst\nsecond");
    sink.emit("");
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a", "\nfirst\nsecond", ""}));
}

}  // namespace
