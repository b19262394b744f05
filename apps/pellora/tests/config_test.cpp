/*
 * Checks how config files are read and found, and how the paths in them are resolved. Each test
 * makes its own temporary folder with fresh_dir and writes config text into it with write. It then
 * compares what read_config, locate_config and resolve_path return with expected values or exact
 * error messages, including the defaults for missing keys and lines longer than the INI reader's
 * buffer.
 */
#include "pellora/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pellora {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test.
fs::path fresh_dir(const std::string& name) {
    const auto dir = fs::path(::testing::TempDir()) / ("pellora_config_" + name);
    // Clearing first keeps files from an earlier run from changing what a test reads.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Canonical so the expected paths match resolve_path, which canonicalises existing files even
    // when the temporary folder sits behind a symlink.
    return fs::canonical(dir);
}

// Each call truncates the file, so one file can be rewritten for every case.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ReadConfig, KeysTakeDefaultsWhenMissing) {
    struct Case {
        std::string content;
        std::string input_file;
        std::string names_file;
    };
    // Only keys under [paths] count: the third case sets input_file before any section and
    // names_file under [other], so both keep their defaults; the fifth drops the text after " ;",
    // giving "n.txt".
    const Case cases[] = {
        {"", "data/zuzezo_devu/gui_names.cho", "data/zuzezo_devu/gui_names.txt"},
        {"[paths]\n", "data/zuzezo_devu/gui_names.cho", "data/zuzezo_devu/gui_names.txt"},
        {"input_file = top.cho\n[other]\nnames_file = x.txt\n", "data/zuzezo_devu/gui_names.cho",
         "data/zuzezo_devu/gui_names.txt"},
        {"[paths]\nnames_file = my names.txt\nrovude_bin = ./bin/rovude\n",
         "data/zuzezo_devu/gui_names.cho", "my names.txt"},
        {"[paths]\ninput_file=/tmp/picks.cho\nnames_file = n.txt ; the list\n", "/tmp/picks.cho",
         "n.txt"},
    };
    const auto dir = fresh_dir("defaults");
    for (const auto& c : cases) {
        write(dir / "rovude.config", c.content);
        const auto config = read_config((dir / "rovude.config").string());
        ASSERT_TRUE(config) << config.error();
        EXPECT_EQ(config->paths.input_file, c.input_file) << c.content;
        EXPECT_EQ(config->paths.names_file, c.names_file) << c.content;
    }
}

TEST(ReadConfig, FailuresNameTheFile) {
    const auto dir = fresh_dir("failures");
    write(dir / "bad.config", "[paths]\nthis line has no equals sign\n");
    const std::string bad = (dir / "bad.config").string();
    const std::string missing = (dir / "rovude.config").string();
    const std::string fifo = (dir / "fifo.config").string();
    // A named pipe exists but is not a regular file, the same failure as /dev/zero.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string message;
    };
    // Each message starts with the file's name; system failures carry the OS text and its error
    // number.
    const Case cases[] = {
        {missing, "Cannot build config '" + missing + "': No such file or directory (os error 2)"},
        {dir.string(), "Cannot build config '" + dir.string() + "': Is a directory (os error 21)"},
        {bad, "Cannot build config '" + bad + "': invalid INI syntax on line 2"},
        {fifo, "Cannot build config '" + fifo + "': Not a regular file"},
        {"/dev/zero", "Cannot build config '/dev/zero': Not a regular file"},
    };
    for (const auto& c : cases) {
        const auto config = read_config(c.file);
        ASSERT_FALSE(config) << c.file;
        EXPECT_EQ(config.error(), c.message);
    }
}

// inih's own buffer holds 200 characters: longer lines are read whole, and a faulty long
// line is reported under its own number.
TEST(ReadConfig, LongLinesAreReadWhole) {
    const auto dir = fresh_dir("long");
    // The 250 characters after /tmp/ overrun the 200-character buffer, and the '=' in "run=5" and
    // in names must stay in the value, since only the first '=' splits key from value.
    const std::string entries = "/tmp/" + std::string(250, 'e') + "/run=5/picks.cho";
    const std::string names = "/tmp/" + std::string(70000, 'n') + "=names.txt";
    write(dir / "rovude.config",
          "[paths]\ninput_file = " + entries + "\nnames_file=" + names + "\n");
    const auto config = read_config((dir / "rovude.config").string());
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->paths.input_file, entries);
    EXPECT_EQ(config->paths.names_file, names);

    write(dir / "bad.config", "[paths]\n\n" + std::string(300, 'k') + "\nnames_file = n.txt\n");
    const std::string bad = (dir / "bad.config").string();
    EXPECT_EQ(read_config(bad).error(),
              "Cannot build config '" + bad + "': invalid INI syntax on line 3");
}

TEST(LocateConfig, BesideTheExecutableWinsOverTheWorkingDirectory) {
    const auto dir = fresh_dir("locate");
    fs::create_directories(dir / "bin");
    write(dir / "bin" / "rovude.config", "");

    // With rovude.config beside the executable, that file is used and its folder becomes the base
    // for relative paths.
    const auto beside = locate_config(dir / "bin" / "pellora");
    EXPECT_EQ(beside.path, dir / "bin" / "rovude.config");
    EXPECT_EQ(beside.base_dir, dir / "bin");
    EXPECT_EQ(beside.reader_name, (dir / "bin" / "rovude.config").string());

    // An executable with no config beside it and an unknown executable both fall back to the plain
    // name, read from the working directory with an empty base.
    for (const auto& executable :
         {std::optional<fs::path>(dir / "pellora"), std::optional<fs::path>()}) {
        const auto here = locate_config(executable);
        EXPECT_EQ(here.path, fs::path("rovude.config"));
        EXPECT_EQ(here.base_dir, fs::path());
        EXPECT_EQ(here.reader_name, "rovude.config");
    }
}

TEST(LocateConfig, PathThatIsNotUtf8IsReadUnderThePlainName) {
    // A lone 0xFF byte is not valid UTF-8, so the folder's path has no text form: path_text gives
    // an empty string and the reader gets the plain name.
    const auto dir = fresh_dir("not_utf8") / "bin\xFF";
    fs::create_directories(dir);
    write(dir / "rovude.config", "");
    const auto location = locate_config(dir / "pellora");
    EXPECT_EQ(location.base_dir, dir);
    EXPECT_EQ(location.reader_name, "rovude.config");
    EXPECT_EQ(path_text(location.path), "");
}

TEST(ResolvePath, JoinsRelativeTextsAndCanonicalisesExistingFiles) {
    const auto dir = fresh_dir("resolve");
    fs::create_directories(dir / "data");
    write(dir / "data" / "names.txt", "");
    struct Case {
        fs::path base_dir;
        std::string text;
        fs::path resolved;
    };
    // Existing files come back canonical, with dot segments removed; missing ones are only joined,
    // dot segments kept; an absolute text ignores the base.
    const Case cases[] = {
        {dir, "data/names.txt", dir / "data" / "names.txt"},
        {dir, "data/../data/./names.txt", dir / "data" / "names.txt"},
        {dir, "data/missing.txt", dir / "data/missing.txt"},
        {dir, "data/../missing.txt", dir / "data/../missing.txt"},
        {"/elsewhere", (dir / "data" / "names.txt").string(), dir / "data" / "names.txt"},
        {"/elsewhere", "/nowhere/x.cho", "/nowhere/x.cho"},
        {"", "no/such/file.txt", "no/such/file.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_path(c.base_dir, c.text), c.resolved) << c.text;
    }
}

TEST(ResolvePath, EmptyBaseIsTheWorkingDirectory) {
    const auto dir = fresh_dir("working");
    write(dir / "here.txt", "");
    // The process stays in this folder for any tests that run after this one.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    EXPECT_EQ(resolve_path("", "here.txt"), dir / "here.txt");
}

}  // namespace
}  // namespace pellora
