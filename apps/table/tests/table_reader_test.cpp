// Reading a table file by its extension: which reader runs, and what a file that is no
// table gives.
#include "table/table_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "varnel_testing/temp_dir.hpp"

namespace table {
namespace {

namespace fs = std::filesystem;

// The extension decides the reader and is compared case-sensitively: only ".txt" and ".csv" are
// read. ".TXT", ".Csv", ".dat", no extension and the bare ".txt" name (a name starting with a dot
// has no extension in std::filesystem) all still succeed, with no subjects.
TEST(ReadTableData, ChoosesTheReaderByExactExtension) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto table = std::string("[objects]\nsubjects = a;\n");
    const struct {
        std::string file;  // relative to the folder; written when content is set
        std::optional<std::string> content;
        std::size_t subjects;
    } cases[] = {
        {"t.txt", table, 1},        {"t.TXT", table, 0}, {"t.Csv", "T;a\ns;1\n", 0},
        {"t.csv", "T;a\ns;1\n", 1}, {"t.dat", table, 0}, {"noextension", std::nullopt, 0},
        {".txt", table, 0},
    };
    for (const auto& c : cases) {
        // A case with no content names a file that is never written, and it still succeeds with an
        // empty builder.
        if (c.content) folder.write(c.file, *c.content);
        engine::TableArgs args;
        args.file = folder.file(c.file);
        auto file = read_table_data(args);
        ASSERT_TRUE(file) << c.file << ": " << file.error();
        EXPECT_EQ(file->builder.subjects.size(), c.subjects) << c.file;
    }
}

// A folder gets the directory message. A missing .dat file gets an I/O error, and whatever it
// prints on either stream is captured and dropped.
TEST(ReadTableData, FolderAndMissingFiles) {
    const varnel_testing::TempDir folder("table_reader_");
    fs::create_directories(folder.path() / "dir.txt");
    engine::TableArgs args;
    args.file = folder.file("dir.txt");
    EXPECT_EQ(read_table_data(args).error(), "Expected a file but found a directory: '" +
                                                 args.file +
                                                 "'. Did you forget the .dat extension?");
    args.file = folder.file("none.dat");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_table_data(args).error(), "[I/O ERROR] File: '" + args.file + "' not found");
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

// A FIFO would block the window forever, /dev/zero would fill the memory.
TEST(ReadTableData, FifosAndDevicesAreRefused) {
    const varnel_testing::TempDir folder("table_reader_");
    for (const std::string name : {"fifo.txt", "fifo.csv"}) {
        // Both readers meet a FIFO; 0600 gives read and write to the owner only.
        ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0600), 0);
    }
    fs::create_symlink("/dev/zero", folder.path() / "zero.txt");
    fs::create_symlink("/dev/zero", folder.path() / "zero.csv");
    // The links to /dev/zero are followed to a device and refused like the FIFOs. The CSV reader
    // returns "Not a regular file" and reports it on standard error; the other reader returns its
    // own message and writes nothing there.
    for (const std::string name : {"fifo.txt", "fifo.csv", "zero.txt", "zero.csv"}) {
        engine::TableArgs args;
        args.file = folder.file(name);
        testing::internal::CaptureStderr();
        const auto file = read_table_data(args);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(file) << name;
        if (name.ends_with(".csv")) {
            EXPECT_EQ(file.error(), "Not a regular file") << name;
            EXPECT_EQ(err, "\n[Error] reading csv file '" + args.file +
                               "'\n[Caused by] Not a regular file\n\n");
        } else {
            EXPECT_EQ(file.error(), "Could not read file: '" + args.file + "'") << name;
            EXPECT_EQ(err, "") << name;
        }
    }
}

}  // namespace
}  // namespace table
