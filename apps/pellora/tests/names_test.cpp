/*
 * Tests tokenise_names, which splits text into names at commas and line feeds, trims blanks around
 * each name, drops empty pieces and keeps duplicates. It also tests read_names, which reads the
 * names file named relative to a folder and turns every failure into one message text. Each table
 * of cases is checked in a loop, with every failure tagged by its input.
 */
#include "pellora/names.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "varnel_testing/temp_dir.hpp"

namespace pellora {
namespace {

TEST(TokeniseNames, SplitsAtCommasAndLineFeeds) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // The cases show that inner spaces are kept ("Mary Ann"), tabs and carriage returns are
    // trimmed, and repeated names stay.
    const Case cases[] = {
        {"Anna, Bob\n  Cara,,\n", {"Anna", "Bob", "Cara"}},
        {"Anna\r\nBob\r\nCara\r\n", {"Anna", "Bob", "Cara"}},
        {"x,x,y", {"x", "x", "y"}},
        {"Mary Ann\t,\tJo", {"Mary Ann", "Jo"}},
        {" , \n,", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokenise_names(c.text), c.names) << c.text;
}

TEST(ReadNames, ReadsTheResolvedFile) {
    const auto names = read_names(TEST_DATA_DIR, "names_crlf.txt");
    ASSERT_TRUE(names) << names.error();
    EXPECT_EQ(*names, (std::vector<std::string>{"Anna", "Bob", "Cara", "Dan"}));
}

TEST(ReadNames, Failures) {
    const std::filesystem::path data = TEST_DATA_DIR;
    // The messages show the canonical path for entries that exist, such as "." and the non-UTF-8
    // file, while the missing file is shown as the plain joined path.
    const std::string data_dir = std::filesystem::canonical(data).string();
    // A FIFO would block the start forever, /dev/zero would fill the memory.
    const varnel_testing::TempDir dir("pellora_names_");
    const std::string fifo = dir.file("names.fifo");
    // The FIFO and /dev/zero are given as absolute paths and are used as given, not joined to the
    // data folder.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string names_file;
        std::string message;
    };
    const Case cases[] = {
        {"names_two.txt", "Need at least 3 names in 'names_two.txt'."},
        {"missing/gui_names.txt", "Cannot read names file '" +
                                      (data / "missing/gui_names.txt").string() +
                                      "': No such file or directory (os error 2)"},
        {".", "Cannot read names file '" + data_dir + "': Is a directory (os error 21)"},
        {"names_not_utf8.txt", "Cannot read names file '" + data_dir +
                                   "/names_not_utf8.txt': stream did not contain valid UTF-8"},
        {fifo, "Cannot read names file '" + fifo + "': Not a regular file"},
        {"/dev/zero", "Cannot read names file '/dev/zero': Not a regular file"},
    };
    for (const auto& c : cases) {
        const auto names = read_names(data, c.names_file);
        ASSERT_FALSE(names) << c.names_file;
        EXPECT_EQ(names.error(), c.message);
    }
}

}  // namespace
}  // namespace pellora
