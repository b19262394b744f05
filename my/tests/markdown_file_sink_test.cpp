// The buffered sink of the results Markdown file.
#include "my/markdown_file_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "varnel_testing/temp_dir.hpp"

namespace my {
namespace {

namespace fs = std::filesystem;

using varnel_testing::read_file;

class MarkdownFileSinkTest : public testing::Test {
  protected:
    varnel_testing::TempDir dir_{"md_sink_"};
    const fs::path path_ = dir_.write("sink.md", "old content that is longer");
};

TEST_F(MarkdownFileSinkTest, TruncatesAndWritesInBufferSizedPieces) {
    {
        auto sink = MarkdownFileSink::create(path_.string());
        ASSERT_TRUE(sink) << sink.error();
        const std::string line(5000, 'x');
        sink->emit(line);
        EXPECT_EQ(fs::file_size(path_), 0u);
        sink->emit(line);
        EXPECT_EQ(fs::file_size(path_), MarkdownFileSink::kBufferSize);
        sink->emit("end");
    }
    EXPECT_EQ(read_file(path_), std::string(5000, 'x') + "\n" + std::string(5000, 'x') + "\nend\n");
}

TEST_F(MarkdownFileSinkTest, CloseWritesTheRest) {
    auto sink = MarkdownFileSink::create(path_.string());
    ASSERT_TRUE(sink);
    sink->emit("# Title\n");
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(read_file(path_), "# Title\n\n");
}

TEST_F(MarkdownFileSinkTest, MissingFolderCannotBeCreated) {
    const std::string path = (path_ / "none" / "x.md").string();
    auto sink = MarkdownFileSink::create(path);
    EXPECT_EQ(sink.error(), "Cannot create file: " + path + ": Not a directory (os error 20)");
}

TEST(MarkdownFileSink, FailedWriteIsReportedOnClose) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto sink = MarkdownFileSink::create("/dev/full");
    ASSERT_TRUE(sink);
    sink->emit("line");
    EXPECT_EQ(sink->close().error(), "Failed to write to .md file");
}

}  // namespace
}  // namespace my
