/*
 * Checks that every line emitted to a sink ends with exactly one line break, whether it goes to a
 * file, a stream or a vector. It also checks that texts handed over together as one buffer, with
 * the offset of the break that ends each, come out as the separate texts they were. FileSink gets
 * further checks: its file takes the path only on close, and a sink that is dropped or fails
 * leaves the earlier file and no extra entry. Creation errors carry the system's text, the
 * creation mask applies and non-regular paths are refused.
 */
#include "my/output.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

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
    // The file starts with contents that no case produces, so each case's result shows the sink
    // replaced it instead of appending to it; every case reuses the same path.
    const std::string file = dir_.write("out.txt", "old contents that must go\n");
    for (const auto& c : cases) {
        auto sink = my::FileSink::create(file);
        ASSERT_TRUE(sink) << sink.error();
        for (const auto& line : c.lines) sink->emit(line);
        EXPECT_TRUE(sink->status());
        ASSERT_TRUE(sink->close());
        EXPECT_EQ(read_file(file), c.file);
    }
}

TEST_F(OutputTest, FileAndStdoutSinksWriteTextsSentTogetherAsTheyCome) {
    const std::string file = dir_.file("out.txt");
    auto sink = my::FileSink::create(file);
    ASSERT_TRUE(sink) << sink.error();
    std::ostringstream out;
    my::StdoutSink standard(out);
    // Both sinks are driven through the OutputSink base, so the same calls reach each of them;
    // &*sink takes the FileSink held by create's result.
    for (my::OutputSink* each : std::initializer_list<my::OutputSink*>{&*sink, &standard}) {
        each->emit("head");
        // Offset 3 is the break after "c\nd", so that text keeps its inner break; offset 4 follows
        // at once, so the second text is empty and still gets a line of its own.
        each->emit_texts("c\nd\n\n", std::vector<std::size_t>{3, 4});
        each->emit("tail");
    }
    ASSERT_TRUE(sink->close());
    EXPECT_EQ(read_file(file), "head\nc\nd\n\ntail\n");
    EXPECT_EQ(out.str(), "head\nc\nd\n\ntail\n");
}

// Texts sent together reach a sink that keeps texts as each would come alone: one with line
// breaks of its own stays whole, an empty one stays.
TEST(VecSinkTest, TextsSentTogetherStayTheTextsTheyWere) {
    my::VecSink sink;
    sink.emit("first");
    const std::string texts = "\n  Head\n  ----\nrow\n\n";
    // Each offset is the index of the break that ends a text, and the next text starts just after
    // it: 14 ends "\n  Head\n  ----", 18 ends "row", and 19, right after 18, ends an empty text.
    sink.emit_texts(texts, std::vector<std::size_t>{14, 18, 19});
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", "\n  Head\n  ----", "row", ""}));
}

// Until it is closed, the sink's file is not at its path: a reader of the path, or a second
// run, sees the earlier file whole, and a sink dropped on the way leaves it.
TEST_F(OutputTest, FileSinkReplacesTheEarlierFileWholeOnClose) {
    const std::string file = dir_.write("out.txt", "earlier run, complete\n");
    {
        auto sink = my::FileSink::create(file);
        ASSERT_TRUE(sink);
        sink->emit("a run that stops half way");
        EXPECT_EQ(read_file(file), "earlier run, complete\n");
    }
    EXPECT_EQ(read_file(file), "earlier run, complete\n");
    auto moved = my::FileSink::create(file);
    ASSERT_TRUE(moved);
    // A sink moved out of create's result still holds its pending file and replaces the path on
    // close.
    my::FileSink sink = std::move(*moved);
    sink.emit("b");
    EXPECT_EQ(read_file(file), "earlier run, complete\n");
    EXPECT_TRUE(sink.close());
    sink.emit("after close");
    EXPECT_EQ(read_file(file), "b\n");
    // One entry shows that neither the dropped sink nor the closed one left a second file in the
    // folder.
    EXPECT_EQ(varnel_testing::entry_count(dir_.path()), 1);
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
    // The mask is restored before any ASSERT can return early, so a failure never leaves the
    // process with 027. The expected 0640 is 0666 with the mask's bits cleared.
    umask(previous);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->close());
    struct stat info {};
    ASSERT_EQ(stat(dir_.file("masked.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(OutputTest, FileSinkRemembersTheFirstFailedWriteAndKeepsTheEarlierFile) {
    const std::string file = dir_.write("out.txt", "earlier run, complete\n");
    auto sink = my::FileSink::create(file);
    ASSERT_TRUE(sink) << sink.error();
    EXPECT_TRUE(sink->status());
    // The 8-byte limit fits "line\n" (5 bytes) but not the 13 more of "another line\n". The error
    // kept is EFBIG with the file's path, and the later "x" does not replace it.
    const varnel_testing::FileSizeLimit limit(8);
    sink->emit("line");
    EXPECT_TRUE(sink->status());
    sink->emit("another line");
    sink->emit("x");
    const my::SystemError too_large{EFBIG, file};
    ASSERT_FALSE(sink->status());
    EXPECT_EQ(sink->status().error(), too_large);
    auto closed = sink->close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), too_large);
    EXPECT_EQ(read_file(file), "earlier run, complete\n");
    EXPECT_EQ(varnel_testing::entry_count(dir_.path()), 1);
}

TEST_F(OutputTest, FileSinkRefusesAPathThatIsNoRegularFile) {
    const std::string fifo = dir_.file("fifo.results");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A sink stuck on the FIFO ends the test instead of hanging it.
    ::alarm(10);
    const auto sink = my::FileSink::create(fifo);
    ::alarm(0);
    ASSERT_FALSE(sink);
    EXPECT_EQ(sink.error(), "Cannot create file: " + fifo + ": Not a regular file");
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
    // Flushes cout so that what the sink wrote reaches the capture before it is read.
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
