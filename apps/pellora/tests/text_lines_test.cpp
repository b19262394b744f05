#include "pellora/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

std::vector<std::string> lines_of(const TextLines& lines) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at < lines.size(); ++at) found.emplace_back(lines.line(at));
    return found;
}

TEST(TextLines, LinesAndTheLongest) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::size_t longest;
    };
    const Case cases[] = {
        {"", {""}, 0},
        {"\n", {"", ""}, 0},
        {"one", {"one"}, 3},
        {"one\ntwo\n", {"one", "two", ""}, 3},
        {"a\n\nlonger line\nb", {"a", "", "longer line", "b"}, 11},
        // Bytes, not characters: "é" is two.
        {"\xC3\xA9t\xC3\xA9\r\nx", {"\xC3\xA9t\xC3\xA9\r", "x"}, 6},
    };
    for (const auto& c : cases) {
        const TextLines lines(c.text);
        EXPECT_EQ(lines.text(), c.text);
        EXPECT_EQ(lines_of(lines), c.lines) << c.text;
        EXPECT_EQ(lines.longest(), c.longest) << c.text;
    }
    EXPECT_EQ(lines_of(TextLines()), std::vector<std::string>{""});
}

}  // namespace
}  // namespace pellora
