#include "my/output.hpp"

#include <sys/stat.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "varnel_testing/temp_dir.hpp"

namespace {

using varnel_testing::read_file;

class OutputTest : public ::testing::Test {
  protected:
    varnel_testing::TempDir dir_{"output_test_"};
};

TEST_F(OutputTest, FileSinkWritesEachLineWithOneBreak) {
    struct Case {
        std::vector<std::string> lines;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{"a"}, "a\n"}, {{"\nfirst\nsecond"}, "\nfirst\nsecond\n"},
        {{""}, "\n"},   {{"one", "", "two"}, "one\n\ntwo\n"},
        {{}, ""},
    };
    const std::string file = dir_.write("out.txt", "old contents that must go\n");
    for (const auto& c : cases) {
        auto sink = my::FileSink::create(file);
        ASSERT_TRUE(sink) << sink.error();
        std::string so_far;
        for (const auto& line : c.lines) {
            sink->emit(line);
            // No buffer in the program: each line is in the file as soon as emit returns.
            so_far += line + "\n";
            EXPECT_EQ(read_file(file), so_far);
        }
        EXPECT_TRUE(sink->status());
        EXPECT_EQ(read_file(file), c.file);
    }
}

TEST_F(OutputTest, FileSinkIsClosedOnDestructionAndTruncatedByTheNextOne) {
    const std::string file = dir_.file("out.txt");
    {
        auto sink = my::FileSink::create(file);
        ASSERT_TRUE(sink);
        sink->emit("first run, longer line");
    }
    auto moved = my::FileSink::create(file);
    ASSERT_TRUE(moved);
    my::FileSink sink = std::move(*moved);
    sink.emit("b");
    EXPECT_EQ(read_file(file), "b\n");
    EXPECT_TRUE(sink.close());
    sink.emit("after close");
    EXPECT_EQ(read_file(file), "b\n");
}

TEST_F(OutputTest, FileSinkCreationFailsWithTheSystemDescription) {
    const std::string path = dir_.file("missing/out.txt");
    auto sink = my::FileSink::create(path);
    ASSERT_FALSE(sink);
    EXPECT_EQ(sink.error(),
              "Cannot create file: " + path + ": No such file or directory (os error 2)");
}

TEST_F(OutputTest, FileSinkNewFileTakesTheCreationMask) {
    const mode_t previous = umask(027);
    auto sink = my::FileSink::create(dir_.file("masked.txt"));
    umask(previous);
    ASSERT_TRUE(sink);
    struct stat info {};
    ASSERT_EQ(stat(dir_.file("masked.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(OutputTest, FileSinkRemembersTheFirstFailedWrite) {
    auto sink = my::FileSink::create("/dev/full");
    ASSERT_TRUE(sink) << sink.error();
    EXPECT_TRUE(sink->status());
    sink->emit("line");
    sink->emit("another line");
    const std::string full = "No space left on device (os error 28)";
    ASSERT_FALSE(sink->status());
    EXPECT_EQ(sink->status().error(), full);
    auto closed = sink->close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), full);
}

TEST(StdoutSinkTest, PrintsEachLineWithOneBreak) {
    const std::string expected = "\n  heading\n  -------\n\nrow\n";
    auto emit_lines = [](my::StdoutSink& sink) {
        sink.emit("\n  heading\n  -------");
        sink.emit("");
        sink.emit("row");
    };
    std::ostringstream out;
    my::StdoutSink given(out);
    emit_lines(given);
    EXPECT_EQ(out.str(), expected);

    testing::internal::CaptureStdout();
    my::StdoutSink standard;
    emit_lines(standard);
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
