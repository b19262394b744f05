/*
 * Tests the reading side of my/files: os_error_text's "description (os error N)" form,
 * read_whole_file on regular files and on /proc files, ReadableFile's reads at offsets, and
 * SystemError's three renderings. read_whole_file refuses FIFOs and devices before reading, and
 * fails with the system's error for a missing file, a folder or a path through a plain file.
 * Failures compare as SystemError{code, path}, where code 0 means "Not a regular file".
 */
#include "my/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "varnel_testing/temp_dir.hpp"

namespace {

TEST(Files, OsErrorTextIsTheSystemsDescriptionAndTheNumber) {
    EXPECT_EQ(my::os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(my::os_error_text(ENOSPC), "No space left on device (os error 28)");
    EXPECT_EQ(my::os_error_text(EISDIR), "Is a directory (os error 21)");
}

TEST(Files, ReadsEveryByteOfRegularFiles) {
    const varnel_testing::TempDir dir("files_test_");
    std::string bytes;
    // Byte i is i · 7919 mod 251, that is i · 138 mod 251, so the bytes repeat only every 251
    // positions and a piece read at a wrong offset differs from the expected text.
    for (std::size_t i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7919 % 251));
    // The five-character literal keeps its NUL and CR LF, so the bytes must come back exactly,
    // with no cut at the NUL and no line-end translation.
    const std::string cases[] = {"", "x", std::string("a\0b\r\n", 5), bytes};
    for (const auto& content : cases) {
        const auto path = dir.write("file.bin", content);
        const auto text = my::read_whole_file(path);
        ASSERT_TRUE(text.has_value()) << content.size();
        EXPECT_EQ(*text, content) << content.size();
    }
}

// A reader may read a file in pieces, then the rest: the pieces and the rest are the file.
TEST(Files, ReadsPiecesAtOffsetsThenTheRest) {
    const varnel_testing::TempDir dir("files_test_");
    std::string bytes;
    for (std::size_t i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7919 % 251));
    const auto file = my::ReadableFile::open(dir.write("file.bin", bytes));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->reported_size(), bytes.size());
    std::string text(200000, '\0');
    // The second 100000 bytes are read before the first, so each read_at must land at its own
    // offset, whatever an earlier read did; together they fill text[0, 200000).
    for (const std::size_t offset : {100000, 0}) {
        const auto got = file->read_at(offset, text.data() + offset, 100000);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, 100000u);
    }
    // read_rest continues from offset 200000 to the end, after which text equals the whole
    // 300000-byte file.
    ASSERT_TRUE(file->read_rest(text, 200000).has_value());
    EXPECT_EQ(text, bytes);
    // A read running past the end is short, not a failure: from 250000 only 50000 of the 300000
    // bytes remain.
    const auto past_the_end = file->read_at(250000, text.data(), 100000);
    ASSERT_TRUE(past_the_end.has_value());
    EXPECT_EQ(*past_the_end, 50000u);
}

TEST(Files, ReadsFilesThatReportNoSizeToTheirEnd) {
    // /proc files report a size of 0, so the reader must read until end of file rather than stop
    // at the reported size.
    const auto text = my::read_whole_file("/proc/self/status");
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("Name:\tmy_files_test\n")) << text->substr(0, 40);
    EXPECT_TRUE(text->ends_with("\n"));
}

// A FIFO without a writer would block the reader forever, /dev/zero would fill the memory.
TEST(Files, RefusesWhatIsNeitherARegularFileNorAFolder) {
    const varnel_testing::TempDir dir("files_test_");
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.file("zero_link");
    // A link to a device is refused as the device is, so the check applies to what the link names.
    std::filesystem::create_symlink("/dev/zero", link);
    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/dev/null"), link}) {
        const auto text = my::read_whole_file(path);
        ASSERT_FALSE(text.has_value()) << path;
        // The refusal carries code 0 and the path as given, which the SystemError cases below
        // render as "path: Not a regular file".
        EXPECT_EQ(text.error(), (my::SystemError{0, path})) << path;
    }
}

TEST(Files, SystemErrorsSayWhyAndWhere) {
    struct Case {
        int code;
        const char* path;
        const char* description;
        const char* text;
        const char* message;
    };
    // Code 0 gives "Not a regular file" with no "(os error N)", and an empty path drops the "path:
    // " prefix from message().
    const std::vector<Case> cases = {
        {EACCES, "out/a.results", "Permission denied", "Permission denied (os error 13)",
         "out/a.results: Permission denied (os error 13)"},
        {EISDIR, "", "Is a directory", "Is a directory (os error 21)",
         "Is a directory (os error 21)"},
        {0, "fifo", "Not a regular file", "Not a regular file", "fifo: Not a regular file"},
        {0, "", "Not a regular file", "Not a regular file", "Not a regular file"},
    };
    for (const Case& c : cases) {
        const my::SystemError error{c.code, c.path};
        EXPECT_EQ(error.description(), c.description);
        EXPECT_EQ(error.text(), c.text);
        EXPECT_EQ(error.message(), c.message);
    }
}

TEST(Files, FailsWithTheErrorNumber) {
    const varnel_testing::TempDir dir("files_test_");
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {dir.file("missing.txt"), ENOENT},
        {dir.path().string(), EISDIR},
        {dir.file("missing/file.txt"), ENOENT},
        {dir.write("plain", "x") + "/below", ENOTDIR},
    };
    for (const auto& c : cases) {
        const auto text = my::read_whole_file(c.path);
        ASSERT_FALSE(text.has_value()) << c.path;
        EXPECT_EQ(text.error(), (my::SystemError{c.error, c.path})) << c.path;
    }
}

}  // namespace
