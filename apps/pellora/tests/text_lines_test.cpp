#include "pellora/text_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace pellora {
namespace {

std::vector<std::string> lines_of(const TextLines& lines) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at < lines.size(); ++at) found.emplace_back(lines.line(at));
    return found;
}

TEST(TextLines, LinesAndTheWidest) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::size_t widest;
    };
    const Case cases[] = {
        {"", {""}, 0},
        {"\n", {"", ""}, 0},
        {"one", {"one"}, 3},
        {"one\ntwo\n", {"one", "two", ""}, 3},
        {"a\n\nlonger line\nb", {"a", "", "longer line", "b"}, 11},
        // Columns, not bytes: "é" is one, a carriage return too, a wide "字" two.
        {"\xC3\xA9t\xC3\xA9\r\nx", {"\xC3\xA9t\xC3\xA9\r", "x"}, 4},
        {"abc\n\xE5\xAD\x97\xE5\xAD\x97", {"abc", "\xE5\xAD\x97\xE5\xAD\x97"}, 4},
    };
    for (const auto& c : cases) {
        const TextLines lines(c.text);
        EXPECT_EQ(lines.text(), c.text);
        EXPECT_EQ(lines_of(lines), c.lines) << c.text;
        EXPECT_EQ(lines.widest(), c.widest) << c.text;
    }
    EXPECT_EQ(lines_of(TextLines()), std::vector<std::string>{""});
}

// A character's columns as a terminal gives them: two for a wide one and an emoji, none for a
// mark or a format character alone.
TEST(Characters, TheirBytesAndColumns) {
    struct Case {
        std::string text;
        std::vector<Character> characters;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\t", {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}},
        // e and U+0301, then x.
        {"e\xCC\x81x", {{0, 3, 1}, {3, 4, 1}}},
        // U+5B57, U+FF21 (fullwidth A), U+AC00 (a Hangul syllable).
        {"\xE5\xAD\x97\xEF\xBC\xA1\xEA\xB0\x80", {{0, 3, 2}, {3, 6, 2}, {6, 9, 2}}},
        // U+1100 U+1161 U+11A8: the same kind of syllable written in letters.
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", {{0, 9, 2}}},
        // U+1F44D U+1F3FD, U+1F1EB U+1F1F7.
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
         {{0, 8, 2}, {8, 16, 2}}},
        // U+2764 as text, then with U+FE0F as an emoji.
        {"\xE2\x9D\xA4\xE2\x9D\xA4\xEF\xB8\x8F", {{0, 3, 1}, {3, 9, 2}}},
        // U+0301 alone, U+200B, U+FFFD.
        {"\xCC\x81\xE2\x80\x8B\xEF\xBF\xBD", {{0, 2, 0}, {2, 5, 0}, {5, 8, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(characters_of(c.text), c.characters) << c.text;
}

std::vector<std::string> rows_of(const TextLines& lines, std::size_t columns) {
    const WrappedLines wrapped(lines, columns);
    std::vector<std::string> found;
    for (std::size_t at = 0; at < wrapped.size(); ++at) {
        const WrappedLines::Row row = wrapped.row(at);
        found.push_back(lines.text().substr(row.begin, row.end - row.begin));
    }
    return found;
}

TEST(WrappedLines, LongLinesGoOnInTheRowsUnderThem) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"", 4, {""}},
        {"ab\ncd\n", 4, {"ab", "cd", ""}},
        {"abcd", 4, {"abcd"}},
        {"abcdefgh", 4, {"abcd", "efgh"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab\n0123456789\ncd", 4, {"ab", "0123", "4567", "89", "cd"}},
        {"123456789\nx\n\n123456789\ny",
         4,
         {"1234", "5678", "9", "x", "", "1234", "5678", "9", "y"}},
        // Fewer than two columns count as two.
        {"abcdefgh", 1, {"ab", "cd", "ef", "gh"}},
        // "\xC3\xA9" (é) takes one column of its two bytes.
        {"abc\xC3\xA9"
         "fgh",
         4,
         {"abc\xC3\xA9", "fgh"}},
        // U+1F600 takes two columns: the second finds one left and begins the next row.
        {"a\xF0\x9F\x98\x80"
         "b\xF0\x9F\x98\x80",
         4,
         {"a\xF0\x9F\x98\x80"
          "b",
          "\xF0\x9F\x98\x80"}},
        // A progress line written with carriage returns is one line.
        {"10%\r20%\r30%", 8, {"10%\r20%\r", "30%"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows_of(TextLines(c.text), c.columns), c.rows) << c.text;
    }
}

// A row begins with a character as a user sees it (a grapheme cluster), never with a
// combining accent, a skin tone or half a flag, and holds as many columns as fit.
TEST(WrappedLines, RowsBreakBetweenCharactersAsTheUserSeesThem) {
    // U+0301, U+1F44D U+1F3FD, U+1F1EB U+1F1F7, U+200D, U+1F468 U+200D U+1F469 U+200D U+1F467,
    // U+1100 U+1161 U+11A8, U+5B57.
    const std::string accent = "\xCC\x81";
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    const std::string zwj = "\xE2\x80\x8D";
    const std::string family =
        "\xF0\x9F\x91\xA8" + zwj + "\xF0\x9F\x91\xA9" + zwj + "\xF0\x9F\x91\xA7";
    const std::string hangul = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";
    const std::string wide = "\xE5\xAD\x97";
    std::string flags;
    std::vector<std::string> flag_rows{"a" + flag};
    for (int at = 0; at < 20; ++at) flags += flag;
    for (int at = 0; at < 9; ++at) flag_rows.push_back(flag + flag);
    flag_rows.push_back(flag);
    struct Case {
        std::string text;
        std::size_t columns;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"abce" + accent + "fgh", 4, {"abce" + accent, "fgh"}},
        {"e" + accent + accent + accent + accent + "xyz",
         4,
         {"e" + accent + accent + accent + accent + "xyz"}},
        {"ab" + thumb + "c", 3, {"ab", thumb + "c"}},
        {"a" + flag + flag, 4, {"a" + flag, flag}},
        // Flags pair their halves from the start of their run, many rows back.
        {"a" + flags, 4, flag_rows},
        {"x" + family + "y", 3, {"x" + family, "y"}},
        {"ab" + hangul + "c", 3, {"ab", hangul + "c"}},
        {wide + wide + wide + "a", 5, {wide + wide, wide + "a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows_of(TextLines(c.text), c.columns), c.rows) << c.text;
    }
}

// A character longer than a row's bytes (64 a column) is cut between its code points: an "e"
// with 500 accents at 3 columns gives rows of at most 192 bytes, the first beginning with the
// letter, the others with a whole accent, that give the line back.
TEST(WrappedLines, ACharacterLongerThanARowIsCutBetweenItsCodePoints) {
    std::string line = "e";
    for (int at = 0; at < 500; ++at) line += "\xCC\x81";
    const std::vector<std::string> rows = rows_of(TextLines("ab" + line + "cd"), 3);
    ASSERT_GE(rows.size(), 1001 / 192);
    std::string joined;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        EXPECT_LE(rows[at].size(), 192U);
        if (at > 1 && at + 1 < rows.size()) {
            EXPECT_EQ(rows[at].substr(0, 2), "\xCC\x81");
        }
        joined += rows[at];
    }
    EXPECT_EQ(rows.front(), "ab");
    EXPECT_EQ(joined, "ab" + line + "cd");
}

// Every line of a text of megabyte lines and thousands of lines of every length, 2-byte
// letters among them, comes back whole from its rows, in order, each row at most the columns
// in characters, full unless it ends its line, and beginning on a character.
TEST(WrappedLines, RowsHoldEveryCharacterOfEveryLine) {
    std::vector<std::size_t> lengths{5'000'000, 3, 0, 1'000'001};
    for (std::size_t at = 0; at < 5000; ++at) lengths.push_back(at * 37 % 251);
    std::string text;
    for (const std::size_t length : lengths) {
        for (std::size_t at = 0; at < length; ++at) text += at % 7 == 3 ? "\xC3\xA9" : "x";
        text += '\n';
    }
    const TextLines lines(text);
    for (const std::size_t columns : {4UL, 57UL, 100UL}) {
        const WrappedLines wrapped(lines, columns);
        std::vector<std::string> joined(lines.size());
        std::size_t last_end = 0;
        for (std::size_t at = 0; at < wrapped.size(); ++at) {
            const WrappedLines::Row row = wrapped.row(at);
            ASSERT_GE(row.begin, last_end);
            last_end = row.end;
            const auto characters = std::count_if(
                text.begin() + static_cast<std::ptrdiff_t>(row.begin),
                text.begin() + static_cast<std::ptrdiff_t>(row.end),
                [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
            ASSERT_LE(static_cast<std::size_t>(characters), columns);
            // Every character is one column: a row that does not end its line is full.
            const bool line_ends = row.end == lines.start(row.line) + lines.line(row.line).size();
            if (!line_ends) {
                ASSERT_EQ(static_cast<std::size_t>(characters), columns);
            }
            ASSERT_NE(static_cast<unsigned char>(text[row.begin]) & 0xC0, 0x80);
            joined.at(row.line) += text.substr(row.begin, row.end - row.begin);
        }
        for (std::size_t at = 0; at < lines.size(); ++at) {
            ASSERT_EQ(joined[at], lines.line(at)) << "line " << at << ", " << columns;
        }
    }
}

// Over 1,100 lines of up to 100 characters as a user sees them (letters with accents, emoji
// with skin tones, flags, a family joined by zero-width joiners, a Hangul syllable of three
// letters, carriage returns), whose breaks and columns are known as the text is made: every
// row begins on a break and holds as many columns as fit, the rows give back each line whole,
// and the row of each row's first and last byte is that row.
TEST(WrappedLines, RowsBeginOnBreaksBetweenCharacters) {
    const std::vector<std::string> characters = {
        "x",
        "\xC3\xA9",
        "e\xCC\x81",
        "e\xCC\x81\xCC\xA3",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
        "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",
        "\r",
    };
    // The columns a terminal gives each of them.
    const std::vector<std::size_t> widths = {1, 1, 1, 1, 2, 2, 2, 2, 1};
    std::string text;
    // Where each character begins, with its columns; a line feed takes none.
    std::map<std::size_t, std::size_t> breaks;
    for (std::size_t line = 0; line < 1'100; ++line) {
        for (std::size_t at = 0; at < line * 37 % 101; ++at) {
            // Runs of flags now and then, of odd and even lengths.
            std::size_t pick = (line * 7 + at * at) % 23;
            if (pick >= characters.size()) pick = 5;
            breaks[text.size()] = widths[pick];
            text += characters[pick];
        }
        breaks[text.size()] = 0;
        text += '\n';
    }
    breaks[text.size()] = 0;
    const TextLines lines(text);
    for (const std::size_t columns : {18UL, 25UL, 57UL, 100UL}) {
        const WrappedLines wrapped(lines, columns);
        std::vector<std::string> joined(lines.size());
        for (std::size_t at = 0; at < wrapped.size(); ++at) {
            const WrappedLines::Row row = wrapped.row(at);
            ASSERT_TRUE(breaks.count(row.begin) == 1) << "row " << at << ", " << columns;
            // As many columns as fit: the next character would not.
            std::size_t shown = 0;
            for (auto it = breaks.find(row.begin); it->first < row.end; ++it) shown += it->second;
            ASSERT_LE(shown, columns);
            if (text[row.end] != '\n' && row.end < text.size()) {
                ASSERT_GT(shown + breaks.at(row.end), columns) << "row " << at;
            }
            joined.at(row.line) += text.substr(row.begin, row.end - row.begin);
            const std::size_t start = lines.start(row.line);
            const std::size_t last = row.end > row.begin ? row.end - 1 : row.begin;
            ASSERT_EQ(wrapped.row_of(row.line, row.begin - start), at) << columns;
            ASSERT_EQ(wrapped.row_of(row.line, last - start), at) << columns;
        }
        for (std::size_t at = 0; at < lines.size(); ++at) {
            ASSERT_EQ(joined[at], lines.line(at)) << "line " << at << ", " << columns;
        }
    }
}

// Over 2,500 lines of every length up to 100, 2-byte letters among them: the first and the
// last byte of every row listed by row() are found in that row, and a place past a line's
// end in its last row, whether no line wraps (200 columns) or most do.
TEST(WrappedLines, TheRowOfAByteIsTheRowThatHoldsIt) {
    std::string text;
    for (std::size_t line = 0; line < 2'500; ++line) {
        for (std::size_t at = 0; at < line * 37 % 101; ++at) text += at % 7 == 3 ? "\xC3\xA9" : "x";
        text += '\n';
    }
    const TextLines lines(text);
    for (const std::size_t columns : {4UL, 57UL, 200UL}) {
        const WrappedLines wrapped(lines, columns);
        for (std::size_t at = 0; at < wrapped.size(); ++at) {
            const WrappedLines::Row row = wrapped.row(at);
            const std::size_t start = lines.start(row.line);
            const std::size_t last = row.end > row.begin ? row.end - 1 : row.begin;
            ASSERT_EQ(wrapped.row_of(row.line, row.begin - start), at) << columns;
            ASSERT_EQ(wrapped.row_of(row.line, last - start), at) << columns;
            const bool line_ends = at + 1 == wrapped.size() || wrapped.row(at + 1).line != row.line;
            if (line_ends) {
                ASSERT_EQ(wrapped.row_of(row.line, row.end - start + 5), at) << columns;
            }
        }
    }
}

}  // namespace
}  // namespace pellora
