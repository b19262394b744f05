// The buffered sink of the results Markdown file.
#include "my/markdown_file_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace my {
namespace {

namespace fs = std::filesystem;

using varnel_testing::read_file;

// Each test gets its own temporary folder holding sink.md with 26 bytes of earlier content, longer
// than the shorter outputs, so a file written in place without truncation would show leftover
// bytes.
class MarkdownFileSinkTest : public testing::Test {
  protected:
    varnel_testing::TempDir dir_{"md_sink_"};
    const fs::path path_ = dir_.write("sink.md", "old content that is longer");
};

TEST_F(MarkdownFileSinkTest, ReplacesTheFileWholeOnClose) {
    auto sink = MarkdownFileSink::create(path_.string());
    ASSERT_TRUE(sink) << sink.error();
    // Longer than the buffer, which is written out on the way.
    const std::string line(5000, 'x');
    sink->emit(line);
    sink->emit(line);
    sink->emit("end");
    // Though more than the buffer has been emitted, the file still holds its earlier content: the
    // output goes elsewhere until close replaces the file.
    EXPECT_EQ(read_file(path_), "old content that is longer");
    ASSERT_TRUE(sink->close());
    EXPECT_EQ(read_file(path_), line + "\n" + line + "\nend\n");
}

TEST_F(MarkdownFileSinkTest, CloseWritesTheRest) {
    auto sink = MarkdownFileSink::create(path_.string());
    ASSERT_TRUE(sink);
    sink->emit("# Title\n");
    EXPECT_TRUE(sink->close());
    // emit adds a newline even to text that ends in one, so "# Title\n" ends with two.
    EXPECT_EQ(read_file(path_), "# Title\n\n");
}

TEST_F(MarkdownFileSinkTest, MissingFolderCannotBeCreated) {
    // path_ is a plain file, so nothing under it can be created and create fails with ENOTDIR
    // (20).
    const std::string path = (path_ / "none" / "x.md").string();
    auto sink = MarkdownFileSink::create(path);
    EXPECT_EQ(sink.error(), "Cannot create file: " + path + ": Not a directory (os error 20)");
}

// A link to a results file not written yet: the file it names is written, the link stays.
TEST_F(MarkdownFileSinkTest, ADanglingLinkIsFollowedToTheFileItNames) {
    const std::string link = dir_.file("linked.results.md");
    // The link is made before its folder exists, so at first it dangles.
    fs::create_symlink("kept/linked.md", link);
    fs::create_directory(dir_.file("kept"));
    auto sink = MarkdownFileSink::create(link);
    ASSERT_TRUE(sink) << sink.error();
    sink->emit("# Table");
    ASSERT_TRUE(sink->close());
    // Closing writes through the link: the link itself is still a link afterwards.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(dir_.file("kept/linked.md")), "# Table\n");
}

TEST_F(MarkdownFileSinkTest, AFailedWriteIsReportedOnCloseAndTheEarlierFileStays) {
    auto sink = MarkdownFileSink::create(path_.string());
    ASSERT_TRUE(sink);
    // The limit is one byte under kBufferSize, so writing out a full buffer fails with EFBIG (27);
    // emit does not report it, close does.
    const varnel_testing::FileSizeLimit limit(MarkdownFileSink::kBufferSize - 1);
    sink->emit(std::string(MarkdownFileSink::kBufferSize, 'x'));
    EXPECT_EQ(sink->close().error(),
              "Failed to write to .md file: " + path_.string() + ": File too large (os error 27)");
    EXPECT_EQ(read_file(path_), "old content that is longer");
}

}  // namespace
}  // namespace my
