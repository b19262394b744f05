// The input-file check of table files.
#include "engine/file_checks.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "varnel_testing/temp_dir.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding a directory named dir.txt, an empty file and a
// one-byte file, so the presence check meets a directory, an empty file and a non-empty one.
class FileChecks : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder_.file("dir.txt"));
        folder_.write("empty.txt", "");
        folder_.write("full.txt", "x");
    }
    std::string path(const std::string& name) const { return folder_.file(name); }
    varnel_testing::TempDir folder_{"file_checks_"};
};

TEST_F(FileChecks, FolderIsRefused) {
    EXPECT_EQ(check_file_presence(path("dir.txt")).error(),
              "Expected a file but found a directory: '" + path("dir.txt") +
                  "'. Did you forget the .dat extension?");
}

// For a missing file, check_file_presence returns the error text, prints it on stderr with a
// leading newline, a two-space indent and a blank line after, and lists the folder's entries on
// stdout.
TEST_F(FileChecks, MissingFileListsItsFolder) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto result = check_file_presence(path("none.txt"));
    const auto err = testing::internal::GetCapturedStderr();
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.error(), "[I/O ERROR] File: '" + path("none.txt") + "' not found");
    EXPECT_EQ(err, "\n  [I/O ERROR] File: '" + path("none.txt") + "' not found\n\n");
    // The listing gives full paths, one per line, in name order: dir.txt, empty.txt, full.txt.
    EXPECT_EQ(out, path("dir.txt") + "\n" + path("empty.txt") + "\n" + path("full.txt") + "\n");
}

// An empty file is refused with an INPUT ERROR, not an I/O ERROR, and the same framed text goes to
// stderr.
TEST_F(FileChecks, EmptyFileIsRefused) {
    testing::internal::CaptureStderr();
    const auto result = check_file_presence(path("empty.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n  [INPUT ERROR] File: '" + path("empty.txt") + "' is empty\n\n");
    EXPECT_EQ(result.error(), "[INPUT ERROR] File: '" + path("empty.txt") + "' is empty");
}

TEST_F(FileChecks, FileWithContentPasses) { EXPECT_TRUE(check_file_presence(path("full.txt"))); }

// A folder that does not exist yields an error rather than an empty listing.
TEST_F(FileChecks, UnreadableFolderCannotBeListed) {
    EXPECT_EQ(list_files_in_folder(path("none")).error(),
              "Can't list files in folder: " + path("none"));
}

}  // namespace
}  // namespace engine
