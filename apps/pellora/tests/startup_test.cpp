/*
 * Tests start_up, which finds rovude.config, reads the names file it points to and returns the
 * names, paths and base directory, or else an error string. Each test chdirs into its own fresh
 * directory. The working directory is where a config is looked for when none sits beside the
 * executable, or when no executable is given. A config without names_file falls back to
 * data/zuzezo_devu/gui_names.txt, and the input file is that path with .cho for .txt.
 */
#include "pellora/startup.hpp"

#include "pellora/app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pellora {
namespace {

namespace fs = std::filesystem;

// Removes whatever an earlier run left. Canonicalising lets paths compare equal to base_dir even
// when the temp directory is reached through a link.
fs::path fresh_dir(const std::string& name) {
    const auto dir = fs::path(::testing::TempDir()) / ("pellora_startup_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return fs::canonical(dir);
}

// Parent directories are created first because names files sit in nested folders.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(StartUp, ConfigBesideTheExecutableIsTheBaseOfTheNamesFile) {
    const auto dir = fresh_dir("beside");
    write(dir / "bin" / "rovude.config", "[paths]\n");
    // Commas and line breaks both separate names, and surrounding spaces are dropped, which gives
    // exactly three names here.
    write(dir / "bin" / "data/zuzezo_devu/gui_names.txt", "Anna, Bob\nCara\n");
    // A configuration in the working directory loses against the one beside the executable.
    write(dir / "rovude.config", "[paths]\nnames_file = elsewhere.txt\n");
    ASSERT_EQ(::chdir(dir.c_str()), 0);

    const auto startup = start_up(dir / "bin" / "pellora");
    ASSERT_TRUE(startup) << startup.error();
    EXPECT_EQ(startup->base_dir, dir / "bin");
    EXPECT_EQ(startup->names, (std::vector<std::string>{"Anna", "Bob", "Cara"}));
    // The input path stays relative to base_dir.
    EXPECT_EQ(startup->paths.input_file, "data/zuzezo_devu/gui_names.cho");
}

TEST(StartUp, Failures) {
    const auto dir = fresh_dir("failures");
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    const auto executable = dir / "bin" / "pellora";
    fs::create_directories(dir / "bin");
    // With no config beside the executable or in the working directory, both calls fail with the
    // same message.
    EXPECT_EQ(start_up(executable).error(),
              "Cannot build config 'rovude.config': No such file or directory (os error 2)");
    EXPECT_EQ(start_up(std::nullopt).error(),
              "Cannot build config 'rovude.config': No such file or directory (os error 2)");

    // An empty config is accepted, so the next failure comes from the default names file.
    write(dir / "rovude.config", "");
    EXPECT_EQ(start_up(executable).error(),
              "Cannot read names file 'data/zuzezo_devu/gui_names.txt': No such file or directory "
              "(os error 2)");

    write(dir / "data/zuzezo_devu/gui_names.txt", "Anna\nBob\n");
    // Two names cannot form a triplet, so three is the minimum.
    EXPECT_EQ(start_up(executable).error(),
              "Need at least 3 names in 'data/zuzezo_devu/gui_names.txt'.");
}

// The names of a large file are many triplets: start-up takes them without listing them all,
// and refuses a file whose triplets cannot even be counted.
TEST(StartUp, LargeNamesFiles) {
    const auto dir = fresh_dir("large");
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    write(dir / "rovude.config", "[paths]\nnames_file = many.txt\n");
    std::string many;
    for (int name = 0; name < 2000; ++name) many += "name " + std::to_string(name) + "\n";
    write(dir / "many.txt", many);
    auto startup = start_up(std::nullopt);
    ASSERT_TRUE(startup) << startup.error();
    ASSERT_EQ(startup->names.size(), 2000u);
    const App app(startup->paths, std::move(startup->names), startup->base_dir);
    // C(2000, 3) = 2000·1999·1998/6 = 1331334000.
    EXPECT_EQ(app.progress_text(), "Triplet 1/1331334000  |  Saved: 0");

    std::string too_many;
    for (int name = 0; name < 4801281; ++name) too_many += "a,";
    write(dir / "many.txt", too_many);
    // C(4801281, 3) does not fit in 64 bits, which triplets_test shows for triplet_count.
    EXPECT_EQ(start_up(std::nullopt).error(),
              "Too many names in 'many.txt': their triplets cannot be counted.");
}

}  // namespace
}  // namespace pellora
