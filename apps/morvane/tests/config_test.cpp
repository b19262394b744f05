// The settings file: taken whole or not at all.
#include "morvane/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "varnel_testing/temp_dir.hpp"

namespace morvane {
namespace {

// A complete, valid file in which every font size and dark_mode differ from the defaults checked
// in ReadConfig, so a fallback to defaults can't pass as a read.
constexpr const char* kFull =
    "[fonts]\nbody = 18.0\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\nsmall = 9.0\n"
    "[theme]\ndark_mode = false\n";

// `usable` says whether parse_config must accept `text`; an accepted text must give exactly
// kFull's values.
struct ConfigCase {
    std::string name;
    std::string text;
    bool usable;
};

// GoogleTest prints a failing case by its name instead of its raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

// The complete file with `key` of [fonts] given as `value`.
std::string with_size(std::string_view key, std::string_view value) {
    std::string text = kFull;
    // The key must be in kFull: with_size("small", "0") turns "small = 9.0" into "small = 0".
    const auto start = text.find(std::string(key) + " = ");
    const auto end = text.find('\n', start);
    // The replaced span stops before the newline, so the line break stays.
    text.replace(start, end - start, fmt::format("{} = {}", key, value));
    return text;
}

class ConfigTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTest, TakesTheFileWholeOrGivesTheDefaults) {
    const auto& c = GetParam();
    const auto config = parse_config(c.text);
    // ASSERT rather than EXPECT, so config is never dereferenced when it is empty.
    ASSERT_EQ(config.has_value(), c.usable);
    if (!c.usable) return;
    EXPECT_EQ(config->fonts.body, 18.0f);
    EXPECT_EQ(config->fonts.button, 15.5f);
    EXPECT_EQ(config->fonts.heading, 24.0f);
    EXPECT_EQ(config->fonts.monospace, 12.0f);
    EXPECT_EQ(config->fonts.small, 9.0f);
    EXPECT_FALSE(config->theme.dark_mode);
}

// Extra keys and tables, and whole-number sizes, are accepted. A missing table or key, a wrong
// type, a repeated table, a syntax error, or a size that is not finite or lies outside 6 to 72
// rejects the whole file. Each test takes its case's name.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigTest,
    testing::Values(
        ConfigCase{"Complete", kFull, true},
        ConfigCase{"ExtraKeysAndTables",
                   std::string(kFull) + "[colours]\npanel = 3\n[fonts.more]\nx = 1\n", true},
        ConfigCase{"WholeNumberSizes",
                   "[fonts]\nbody = 18\nbutton = 15.5\nheading = 24\nmonospace = 12\nsmall = 9\n"
                   "[theme]\ndark_mode = false\n",
                   true},
        ConfigCase{"Empty", "", false},
        ConfigCase{"NoTheme",
                   "[fonts]\nbody = 18.0\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\n"
                   "small = 9.0\n",
                   false},
        ConfigCase{"NoDarkMode",
                   "[fonts]\nbody = 18.0\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\n"
                   "small = 9.0\n[theme]\n",
                   false},
        ConfigCase{"SizeMissing",
                   "[fonts]\nbody = 18.0\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\n"
                   "[theme]\ndark_mode = false\n",
                   false},
        ConfigCase{"SizeAsText",
                   "[fonts]\nbody = \"18\"\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\n"
                   "small = 9.0\n[theme]\ndark_mode = false\n",
                   false},
        ConfigCase{"DarkModeNotBoolean",
                   "[fonts]\nbody = 18.0\nbutton = 15.5\nheading = 24.0\nmonospace = 12.0\n"
                   "small = 9.0\n[theme]\ndark_mode = 0\n",
                   false},
        ConfigCase{"KeyTwice", std::string(kFull) + "[fonts]\nbody = 1.0\n", false},
        ConfigCase{"SyntaxError", "[fonts\nbody = 18.0\n", false},
        // Sizes that no window can be drawn with.
        ConfigCase{"SizeNan", with_size("body", "nan"), false},
        ConfigCase{"SizeInfinite", with_size("button", "inf"), false},
        ConfigCase{"SizeMinusInfinite", with_size("heading", "-inf"), false},
        ConfigCase{"SizeNegative", with_size("body", "-14"), false},
        ConfigCase{"SizeZero", with_size("small", "0"), false},
        ConfigCase{"SizeTiny", with_size("monospace", "1e-45"), false},
        ConfigCase{"SizeBelowSix", with_size("small", "5.99"), false},
        ConfigCase{"SizeAboveSeventyTwo", with_size("heading", "72.01"), false},
        ConfigCase{"SizeFiveHundred", with_size("body", "500"), false},
        ConfigCase{"SizeHuge", with_size("body", "3e38"), false},
        ConfigCase{"SizeBillion", with_size("button", "1e9"), false}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

// Both bounds are inclusive: 6 and 72 are taken, while 5.99 and 72.01 in the suite above are not.
TEST(ParseConfig, SizesFromSixToSeventyTwoAreTaken) {
    std::string text = with_size("small", "6");
    // 14 is the length of "heading = 24.0", so exactly that entry is replaced.
    text.replace(text.find("heading = 24.0"), 14, "heading = 72");
    const auto config = parse_config(text);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->fonts.small, 6.0f);
    EXPECT_EQ(config->fonts.heading, 72.0f);
}

TEST(ReadConfig, MissingNotUtf8OrNotRegularFileGivesTheDefaults) {
    const varnel_testing::TempDir dir("morvane_config_");
    const auto check_defaults = [](const Config& config) {
        // These are the built-in defaults, which every rejected source must fall back to.
        EXPECT_EQ(config.fonts.body, 14.0f);
        EXPECT_EQ(config.fonts.button, 14.0f);
        EXPECT_EQ(config.fonts.heading, 20.0f);
        EXPECT_EQ(config.fonts.monospace, 13.0f);
        EXPECT_EQ(config.fonts.small, 11.0f);
        EXPECT_TRUE(config.theme.dark_mode);
    };
    check_defaults(read_config(dir.file("config.toml")));
    std::string not_utf8 = kFull;
    // A comment holding byte 0xff makes an otherwise complete file invalid UTF-8.
    not_utf8 += "# \xff\n";
    check_defaults(read_config(dir.write("config.toml", not_utf8)));
    // A FIFO would block the start forever, /dev/zero would fill the memory.
    ASSERT_EQ(::mkfifo(dir.file("fifo.toml").c_str(), 0600), 0);
    check_defaults(read_config(dir.file("fifo.toml")));
    // /dev/zero is a device, not a regular file, so it must be turned down without being read.
    check_defaults(read_config("/dev/zero"));
}

TEST(ReadConfig, ReadsAUsableFile) {
    const varnel_testing::TempDir dir("morvane_config_");
    // dir.write returns the path of the file it wrote.
    const Config config = read_config(dir.write("config.toml", kFull));
    EXPECT_EQ(config.fonts.body, 18.0f);
    EXPECT_FALSE(config.theme.dark_mode);
}

}  // namespace
}  // namespace morvane
