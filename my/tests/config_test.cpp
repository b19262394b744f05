/*
 * Tests AppConfig loading: it reads the [paths] section of an INI file from a temporary directory
 * that is also the working directory, reports files that cannot be opened or parsed, reads very
 * long lines whole, and resolves relative paths.
 */
#include "my/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// cwd_ makes bare names such as "flow.config" refer to files inside dir_.
class ConfigTest : public ::testing::Test {
  protected:
    varnel_testing::TempDir dir_{"config_test_"};
    varnel_testing::WorkingDirectory cwd_{dir_.path()};
};

// Compares all five path fields, so EXPECT_TRUE can check a whole PathsConfig at once.
bool operator==(const my::PathsConfig& a, const my::PathsConfig& b) {
    return a.input_file == b.input_file && a.data_input_dir == b.data_input_dir &&
           a.data_output_dir == b.data_output_dir && a.rlib_dir == b.rlib_dir &&
           a.plot_script == b.plot_script;
}

// Defaults, in field order, are "", "data", "./plot_output", "Rlib" and "plot.R"; only [paths] is
// read, unknown keys and other sections are ignored, ";" starts a comment even after a value, and
// an empty value clears the default.
TEST_F(ConfigTest, ReadsKeysAndKeepsDefaultsOfMissingOnes) {
    struct Case {
        const char* text;
        my::PathsConfig expected;
    };
    const std::vector<Case> cases = {
        {"", {"", "data", "./plot_output", "Rlib", "plot.R"}},
        {"[other]\nplot_script = x.R\n", {"", "data", "./plot_output", "Rlib", "plot.R"}},
        {"; comment\n[paths]\nplot_script = /opt/r/draw.R\nunknown = 1\n[extra]\nkey = v\n",
         {"", "data", "./plot_output", "Rlib", "/opt/r/draw.R"}},
        {"[paths]\ninput_file = in.dat\ndata_input_dir = din\ndata_output_dir = dout\n"
         "rlib_dir = lib\nplot_script = draw.R ; inline comment\n",
         {"in.dat", "din", "dout", "lib", "draw.R"}},
        {"[paths]\nrlib_dir =\n", {"", "data", "./plot_output", "", "plot.R"}},
    };
    // Each case rewrites the same file, so no earlier text carries over to the next load.
    for (const Case& c : cases) {
        dir_.write("flow.config", c.text);
        const auto config = my::AppConfig::load("flow.config");
        ASSERT_TRUE(config.has_value()) << c.text;
        EXPECT_TRUE(config->paths == c.expected) << c.text;
    }
}

TEST_F(ConfigTest, ReportsMissingUnreadableAndFaultyFiles) {
    fs::create_directory("folder.config");
    dir_.write("bad.config", "[paths]\nplot_script = a.R\nthis line is no key\n");
    dir_.write("open.config", "[paths\n");
    ASSERT_EQ(::mkfifo("fifo.config", 0600), 0);
    struct Case {
        const char* name;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"flow.config", "cannot open file flow.config"},
        {"folder.config", "cannot open file folder.config"},
        {"fifo.config", "cannot open file fifo.config"},
        {"/dev/zero", "cannot open file /dev/zero"},
        {"bad.config", "parse error at line 3 of bad.config"},
        {"open.config", "parse error at line 1 of open.config"},
    };
    for (const Case& c : cases) {
        const auto config = my::AppConfig::load(c.name);
        ASSERT_FALSE(config.has_value()) << c.name;
        EXPECT_EQ(config.error(), c.message);
    }
}

// inih's own buffer holds 200 characters; longer lines must be read whole, however long,
// and a faulty one must be reported under its own number.
TEST_F(ConfigTest, ReadsLongLinesWhole) {
    // The script path holds 250 characters and an "=" of its own, which shows that the value runs
    // from the first "=" to the end of the line.
    const std::string script = "/tmp/" + std::string(250, 'd') + "/run=5/plot.R";
    const std::string far = "/data/" + std::string(70000, 'x') + "=y";
    dir_.write("flow.config", "[paths]\nplot_script = " + script + "\ndata_input_dir=" + far +
                                  "\nrlib_dir = lib\n");
    const auto config = my::AppConfig::load("flow.config");
    ASSERT_TRUE(config.has_value()) << config.error();
    EXPECT_TRUE(config->paths == (my::PathsConfig{"", far, "./plot_output", "lib", script}));

    dir_.write("long_bad.config",
               "[paths]\nrlib_dir = lib\n" + std::string(300, 'k') + "\nplot_script = a.R\n");
    const auto faulty = my::AppConfig::load("long_bad.config");
    ASSERT_FALSE(faulty.has_value());
    EXPECT_EQ(faulty.error(), "parse error at line 3 of long_bad.config");
}

// Relative directories get the working directory and "/" put in front, keeping any "./"; an empty
// rlib_dir becomes the working directory plus "/", while input_file and the absolute script path
// are left as they are.
TEST_F(ConfigTest, ResolvesRelativePathsAgainstTheWorkingDirectory) {
    const std::string cwd = fs::current_path().string();
    my::AppConfig config;
    config.paths = {"in.dat", "data", "./plot_output", "", "/opt/r/draw.R"};
    config.resolve_paths();
    const my::PathsConfig expected{"in.dat", cwd + "/data", cwd + "/./plot_output", cwd + "/",
                                   "/opt/r/draw.R"};
    EXPECT_TRUE(config.paths == expected);
}

}  // namespace
