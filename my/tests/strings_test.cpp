/*
 * Table-driven tests of parse_sections, which turns config text into ordered named sections or one
 * error message, and of the string helpers: trimming, splitting, character removal, Unicode
 * lowercasing, UTF-8 checking and repair, and signed number formatting. Each row is checked in a
 * loop that tags a failure with the row's name or input.
 */
#include "my/strings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One parse_sections row: the sections expected in order as name and content pairs, compared only
// when error is empty.
struct SectionsCase {
    std::string name;
    std::string text;
    Entries entries;
    std::string error;  // empty when the text is valid
};

// In these rows a line is trimmed, cut at '#', then split at ';'. A section's statements are
// joined with '\n' and keep their inner blanks, and blank ones add nothing: '  x ;  y  ' gives 'x
// \n  y'. Text after a line's last ';' runs on into the next statement with no separator, so 'b =
// 2' then 'c = 3;' gives 'b = 2c = 3'. A line that is not a header and has no ';' fails, and the
// message quotes the line after the cut.
TEST(StringsTest, ParseSectionsCutsTextIntoSections) {
    // A header is a trimmed line in brackets, and its name keeps its inner blanks; a comment after
    // the bracket makes it an ordinary line. A repeated name replaces the content but keeps its
    // first place. Statements before the first header or under '[]' are still checked but then
    // dropped. In [data] these rows fail lines with two or more semicolons, checked before
    // comments and headers, and the check ends at the next header.
    const SectionsCase cases[] = {
        {"one statement", "[project]\nproject_name = A;\n", {{"project", "project_name = A"}}, ""},
        {"two statements on a line", "[s]\na = 1; b = 2;\n", {{"s", "a = 1\n b = 2"}}, ""},
        {"text after the last semicolon runs on",
         "[s]\na = 1; b = 2\nc = 3;\n",
         {{"s", "a = 1\n b = 2c = 3"}},
         ""},
        {"header with a comment is no header",
         "[nodes] # list\nnodes_names = A;\n",
         {},
         "[Warning] semicolon is missing at line: '[nodes] ' "},
        {"statement without semicolon",
         "[s]\na = 1 # note\n",
         {},
         "[Warning] semicolon is missing at line: 'a = 1 ' "},
        {"blanks inside brackets stay in the name", "[ nodes ]\na=1;", {{" nodes ", "a=1"}}, ""},
        {"a later section of the same name replaces the content and keeps the place",
         "[option]\na=1;\n[x]\nb=2;\n[option]\nc=3;\n",
         {{"option", "c=3"}, {"x", "b=2"}},
         ""},
        {"data section with semicolons",
         "[data]\n1;2;3\n",
         {},
         "Data section should be comma separated: 1;2;3"},
        {"data check comes before the comment test",
         "[data]\n  # a;b;c  \n",
         {},
         "Data section should be comma separated: # a;b;c"},
        {"data check applies to a header line",
         "[data]\n[a;b;c]\n",
         {},
         "Data section should be comma separated: [a;b;c]"},
        {"data section with commas and one semicolon",
         "[data]\n1,2,3;\n a;b \n",
         {{"data", "1,2,3\na\nb"}},
         ""},
        {"data check ends with the data section",
         "[data]\n1;\n[x]\n1;2;3;\n",
         {{"data", "1"}, {"x", "1\n2\n3"}},
         ""},
        {"empty input", "", {}, ""},
        {"comments and blank lines only", "# comment\n\n   \n\t# more;;\n", {}, ""},
        {"statements before the first header are dropped",
         "a = 1;\n[s]\nb = 2;",
         {{"s", "b = 2"}},
         ""},
        {"statements under an empty header are dropped", "[]\na = 1;\n[s]\n", {{"s", ""}}, ""},
        {"faulty statements before the first header still fail",
         "a = 1\n[s]\n",
         {},
         "[Warning] semicolon is missing at line: 'a = 1' "},
        {"carriage returns", "[s]\r\na = 1;\r\nb = 2;\r\n", {{"s", "a = 1\nb = 2"}}, ""},
        {"comment after a semicolon", "[s]\na = 1; # c; d\n", {{"s", "a = 1"}}, ""},
        {"unicode white space is trimmed", "\u3000[s]\u00a0\na = 1;\u2003\n", {{"s", "a = 1"}}, ""},
        {"empty statements", "[s]\n;;\n", {{"s", ""}}, ""},
        {"inner blanks of statements stay", "[s]\n  x ;  y  \n", {{"s", "x \n  y"}}, ""},
        {"ill-formed UTF-8 passes through", "[s]\n\xff;\xe2\x80\n", {{"s", "\xff\n\xe2\x80"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sections = my::parse_sections(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(sections.has_value()) << sections.error();
            EXPECT_EQ(sections->entries(), c.entries);
        } else {
            ASSERT_FALSE(sections.has_value());
            // The message must match exactly, including its trailing blank.
            EXPECT_EQ(sections.error(), c.error);
        }
    }
}

// find compares names exactly, with no trimming or case folding, and a hit points at the section's
// content.
TEST(StringsTest, SectionsAreFoundByTheirExactName) {
    const auto sections = my::parse_sections("[ nodes ]\na = 1;\n[Option]\nb = 2;\n");
    ASSERT_TRUE(sections.has_value());
    EXPECT_EQ(sections->find("nodes"), nullptr);
    EXPECT_EQ(sections->find("option"), nullptr);
    ASSERT_NE(sections->find(" nodes "), nullptr);
    EXPECT_EQ(*sections->find(" nodes "), "a = 1");
    ASSERT_NE(sections->find("Option"), nullptr);
    EXPECT_EQ(*sections->find("Option"), "b = 2");
}

// Each name s0 to s9999 comes twice, at i and at i + 10000. The second one replaces the content
// but keeps the first place, so entry 0 is s0 with k=10000.
TEST(StringsTest, ParseSectionsReadsManySectionsAndLongLines) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "[s" + std::to_string(i % 10000) + "]\nk=" + std::to_string(i) + ";\n";
    const auto sections = my::parse_sections(text);
    ASSERT_TRUE(sections.has_value());
    ASSERT_EQ(sections->entries().size(), 10000u);
    EXPECT_EQ(sections->entries()[0], (std::pair<std::string, std::string>{"s0", "k=10000"}));
    EXPECT_EQ(sections->entries()[9999], (std::pair<std::string, std::string>{"s9999", "k=19999"}));
}

// Trim strips Unicode white space, from tab through NEL, no-break, ogham, U+2000 spaces and the
// line separators to the ideographic space. It keeps the zero-width space, the Mongolian vowel
// separator and the byte order mark, and it leaves truncated sequences as they are.
TEST(StringsTest, TrimRemovesUnicodeWhiteSpaceOnly) {
    const std::string spaces[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",
                                  "\u0085", "\u00a0", "\u1680", "\u2000", "\u2005", "\u200a",
                                  "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    for (const auto& space : spaces) {
        EXPECT_EQ(my::trim(space + "a b" + space + space), "a b") << my::utf8_lossy(space);
    }
    const std::string kept[] = {"\u200b", "\u180e", "\ufeff", "\xe2\x80", "\xc2", "x"};
    for (const auto& text : kept) EXPECT_EQ(my::trim(text), text);
    EXPECT_EQ(my::trim(""), "");
    EXPECT_EQ(my::trim(" \t\r\n "), "");
}

// Split gives one more piece than there are separators, so empty input gives one empty piece.
TEST(StringsTest, SplitKeepsEmptyPieces) {
    using Views = std::vector<std::string_view>;
    EXPECT_EQ(my::split("", ','), (Views{""}));
    EXPECT_EQ(my::split("a", ','), (Views{"a"}));
    EXPECT_EQ(my::split("a,,b", ','), (Views{"a", "", "b"}));
    EXPECT_EQ(my::split(",", ','), (Views{"", ""}));
}

TEST(StringsTest, RemoveCharsTakesOutEveryListedCharacter) {
    EXPECT_EQ(my::remove_chars(" New York,\r\nParis ", " \r\n"), "NewYork,Paris");
    EXPECT_EQ(my::remove_chars("abc", ""), "abc");
    EXPECT_EQ(my::remove_chars("", "a"), "");
}

// Full lowercase mapping can make text longer: İ gives i plus a combining dot, and Ⱥ grows from
// two bytes to three. Σ becomes ς only after a cased letter and before none, with the apostrophe
// skipped: 'ΑΣ.' ends in ς, while 'ΑΣ'Α' keeps σ. Bytes that are not UTF-8 pass through unchanged.
TEST(StringsTest, ToLowerFollowsUnicodesFullLowerCasing) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"SUM Average", "sum average"},
        {"ÀÉÎÕÜÞ×ß", "àéîõüþ×ß"},
        {"ĀĲŁŊŸŽſ", "āĳłŋÿžſ"},
        {"İ", "i\u0307"},
        {"ΑΒΓΆΈΌΏΫ", "αβγάέόώϋ"},
        {"ΟΔΟΣ", "οδος"},
        {"Σ", "σ"},
        {"ΣΑ", "σα"},
        {"ΑΣ.", "ας."},
        {"ΑΣ'Α", "ασ'α"},
        {"ПРИВЕТ ЁЖ ЀЏ", "привет ёж ѐџ"},
        {"ѢҊӀӁӐԮ", "ѣҋӏӂӑԯ"},
        {"ԱԲԳՖ", "աբգֆ"},
        // Letters of every plane and script: the mapping of Unicode's character data.
        {"\u01C4\u01C5\u01C6", "\u01C6\u01C6\u01C6"},      // Ǆǅǆ → ǆǆǆ
        {"\u1E00\u1E9E", "\u1E01\u00DF"},                  // Ḁẞ → ḁß
        {"\u10A0\u10C5", "\u2D00\u2D25"},                  // Georgian Ⴀ → ⴀ
        {"\u13E3\u13A0\u13F5", "\uABB3\uAB70\u13FD"},      // Cherokee Ꮳ → ꮳ
        {"\U00010400\U00010427", "\U00010428\U0001044F"},  // Deseret 𐐀 → 𐐨
        {"\u023A\u023E", "\u2C65\u2C66"},                  // Ⱥ → ⱥ, two bytes to three
        {"\u2C00\u2C2F", "\u2C30\u2C5F"},                  // Glagolitic Ⰰ → ⰰ
        {"\uFF33\uFF35\uFF2D", "\uFF53\uFF55\uFF4D"},      // ＳＵＭ → ｓｕｍ
        {"\u212A\u2126\u212B", "k\u03C9\u00E5"},           // Kelvin, Ohm, Ångström signs
        {"\u1F88\u24B6", "\u1F80\u24D0"},                  // ᾈ → ᾀ, Ⓐ → ⓐ
        {"A\xff"
         "B\xe2\x80",
         "a\xff"
         "b\xe2\x80"},
        {"日本", "日本"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::to_lower(c.input), c.expected) << c.input;
}

// A truncated but valid start becomes one U+FFFD. Overlong forms, surrogates, values above
// U+10FFFF and stray bytes give one per byte.
TEST(StringsTest, Utf8ValidationAndLossyConversion) {
    struct Case {
        std::string input;
        bool valid;
        std::string lossy;
    };
    const std::string r = "\ufffd";
    const Case cases[] = {
        {"", true, ""},
        {"plain ascii text, long enough for blocks", true,
         "plain ascii text, long enough for blocks"},
        {"é ü € 𝄞 \U0010FFFF", true, "é ü € 𝄞 \U0010FFFF"},
        {"a\xff"
         "b",
         false, "a" + r + "b"},
        {"\xc0\xaf", false, r + r},
        {"\xe2\x80", false, r},
        {"\xe2\x80"
         "a",
         false, r + "a"},
        {"\xe0\x80\x80", false, r + r + r},
        {"\xed\xa0\x80", false, r + r + r},
        {"\xf0\x80\x80\x80", false, r + r + r + r},
        {"\xf4\x90\x80\x80", false, r + r + r + r},
        {"\xf5", false, r},
        {"\xf0\x9d\x84", false, r},
        {"12345678\x80", false, "12345678" + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(my::is_valid_utf8(c.input), c.valid) << my::utf8_lossy(c.input);
        EXPECT_EQ(my::utf8_lossy(c.input), c.lossy) << my::utf8_lossy(c.input);
    }
}

// Two decimals, with a space in place of the minus for values not below zero. -0.0 gets both the
// space and a minus, and NaN gets no space. Ties follow the stored double: 0.125 gives 0.12, and
// 2.675, stored just below, gives 2.67.
TEST(StringsTest, FmtSignedLinesUpSignedColumns) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {1.5, " 1.50"},
        {-1.5, "-1.50"},
        {0.0, " 0.00"},
        {-0.0, " -0.00"},
        {-0.001, "-0.00"},
        {0.125, " 0.12"},
        {2.675, " 2.67"},
        {-12.345, "-12.35"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), " inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(my::fmt_signed(c.value), c.text) << c.text;
}

}  // namespace
