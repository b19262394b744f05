/*
 * Tests BufferedWriter over a borrowed descriptor and over a file it creates, covering when bytes
 * reach the file, replacement of an earlier file on close, the keeping of the first write error,
 * and the WriterStream and write_error helpers.
 */
#include "my/buffered_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using varnel_testing::read_file;

class BufferedWriterTest : public ::testing::Test {
  protected:
    varnel_testing::TempDir dir_{"buffered_writer_test_"};
};

// With an 8-byte buffer, "abc" stays buffered; adding 16 more bytes makes 19, of which two full
// 8-byte blocks reach the file and "qrs" stays until flush.
TEST_F(BufferedWriterTest, TextReachesTheDescriptorWhenTheBufferFillsAndOnFlush) {
    const std::string path = dir_.file("out.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    {
        my::BufferedWriter writer(fd, 8);
        writer.write("abc");
        EXPECT_EQ(read_file(path), "");
        writer.write("defghijklmnopqrs");
        EXPECT_EQ(read_file(path), "abcdefghijklmnop");
        EXPECT_TRUE(writer.flush());
        EXPECT_EQ(read_file(path), "abcdefghijklmnopqrs");
        writer.write("t");
    }
    // Destroying the writer writes out what its buffer held.
    EXPECT_EQ(read_file(path), "abcdefghijklmnopqrst");
    ::close(fd);
}

// Even after a flush the path still shows its old text, so the created writer writes elsewhere
// until close puts the new file in place; one entry afterwards means nothing is left beside it,
// and a write after close changes nothing.
TEST_F(BufferedWriterTest, ACreatedFileReplacesTheEarlierOneWholeOnClose) {
    const std::string path = dir_.write("out.txt", "old contents that must go");
    auto created = my::BufferedWriter::create(path, 8);
    ASSERT_TRUE(created) << created.error().message();
    my::BufferedWriter writer = std::move(*created);
    writer.write("abcdefghijklmnopqrs");
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(read_file(path), "old contents that must go");
    writer.write("t");
    EXPECT_TRUE(writer.close());
    writer.write("after close");
    EXPECT_EQ(read_file(path), "abcdefghijklmnopqrst");
    EXPECT_EQ(varnel_testing::entry_count(dir_.path()), 1);
}

// Destroying a created writer without close keeps the earlier file whole and leaves no other
// entry, even though the text overflowed the buffer.
TEST_F(BufferedWriterTest, ACreatedFileNotClosedLeavesTheEarlierOne) {
    const std::string path = dir_.write("out.txt", "earlier");
    {
        auto writer = my::BufferedWriter::create(path, 4);
        ASSERT_TRUE(writer);
        writer->write("more than the buffer");
    }
    EXPECT_EQ(read_file(path), "earlier");
    EXPECT_EQ(varnel_testing::entry_count(dir_.path()), 1);
}

// A missing parent directory fails creation with ENOENT and the path that was asked for.
TEST_F(BufferedWriterTest, CreationFailsWithTheSystemDescription) {
    const std::string path = dir_.file("missing/out.txt");
    const auto writer = my::BufferedWriter::create(path);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), (my::SystemError{ENOENT, path}));
}

// Under a 4-byte size limit "ab" fits, but the longer write fails with EFBIG; the later flush and
// close report that same error, and the earlier file is not replaced.
TEST_F(BufferedWriterTest, TheFirstFailedWriteIsKeptUntilCloseAndTheEarlierFileStays) {
    const std::string path = dir_.write("out.txt", "earlier, complete");
    auto writer = my::BufferedWriter::create(path, 4);
    ASSERT_TRUE(writer) << writer.error().message();
    const varnel_testing::FileSizeLimit limit(4);
    writer->write("ab");
    EXPECT_TRUE(writer->flush());
    writer->write("more than the limit");
    const my::SystemError too_large{EFBIG, path};
    EXPECT_EQ(writer->flush().error(), too_large);
    EXPECT_EQ(writer->close().error(), too_large);
    EXPECT_EQ(read_file(path), "earlier, complete");
    EXPECT_EQ(varnel_testing::entry_count(dir_.path()), 1);
}

// close on a writer given a descriptor flushes the text but leaves the descriptor open, so a later
// plain write still appends to the file.
TEST_F(BufferedWriterTest, ABorrowedDescriptorStaysOpen) {
    const std::string path = dir_.file("out.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    {
        my::BufferedWriter writer(fd, 1024);
        writer.write("first ");
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(::write(fd, "second", 6), 6);
    ::close(fd);
    EXPECT_EQ(read_file(path), "first second");
}

TEST_F(BufferedWriterTest, WriterStreamBuffersAndTellsWhyAWriteFailed) {
    const std::string path = dir_.file("out.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    {
        my::WriterStream out(fd, 16);
        out << "line " << 1 << '\n';
        EXPECT_EQ(read_file(path), "");
        out << "a longer second line\n";
        EXPECT_EQ(read_file(path), "line 1\na longer ");
        EXPECT_EQ(my::write_error(out), std::nullopt);
        EXPECT_EQ(read_file(path), "line 1\na longer second line\n");
    }
    ::close(fd);

    // Every write to /dev/full fails with ENOSPC; the error from a stream carries an empty path.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        my::WriterStream out(full, 16);
        out << "a line that does not fit in the buffer\n";
        EXPECT_EQ(my::write_error(out), (my::SystemError{ENOSPC, {}}));
    }
    ::close(full);
}

// For a stream that is not a WriterStream, a good state gives no error and badbit gives EIO.
TEST(WriteErrorTest, OtherStreamsFailWithAnInputOutputError) {
    std::ostringstream good;
    good << "text";
    EXPECT_EQ(my::write_error(good), std::nullopt);
    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    EXPECT_EQ(my::write_error(bad), (my::SystemError{EIO, {}}));
}

}  // namespace
