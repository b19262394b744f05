// Buffered writing to a file descriptor: text gathers in a buffer of a fixed capacity and
// reaches the system in buffer-sized writes, so a report of a million lines costs a few dozen
// system calls instead of a million. Serves the graph data file, the results Markdown file
// and the command-line program's standard output.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "my/replacing_file.hpp"

namespace my {

// Writes are never reported to the caller one by one: the first failed write is kept (its
// error names the created file's path; none for a borrowed descriptor), everything after it
// is dropped, and flush() or close() returns it.
class BufferedWriter {
  public:
    static constexpr std::size_t kFileCapacity = 8 * 1024;

    // Writes a file that replaces the one at `path` whole when close() succeeds, and leaves
    // it untouched otherwise, or writes that one in place (replacing_file.hpp says when, and
    // gives the create() failures it returns).
    static tl::expected<BufferedWriter, SystemError> create(const std::string& path,
                                                            std::size_t capacity = kFileCapacity);

    // Writes to `fd`, which stays open and is not owned (standard output).
    BufferedWriter(int fd, std::size_t capacity);

    BufferedWriter(BufferedWriter&& other) noexcept;
    BufferedWriter& operator=(BufferedWriter&&) = delete;
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    // Writes out what the buffer holds to a borrowed descriptor (a failure is ignored here);
    // a created file that was not closed is removed, its path keeping its earlier file.
    ~BufferedWriter();

    // Appends `text`, writing the buffer out each time it fills up.
    void write(std::string_view text);

    // Writes out what the buffer holds. Nothing when every write so far succeeded, otherwise
    // the error of the first failed one.
    tl::expected<void, SystemError> flush();

    // flush(), then, for a created file, puts it in place of the file at its path when every
    // write succeeded (failing as ReplacingFile::commit does) and removes it otherwise.
    // Later writes are dropped.
    tl::expected<void, SystemError> close();

  private:
    BufferedWriter(ReplacingFile file, std::size_t capacity);
    void write_out();
    tl::expected<void, SystemError> status() const;

    int fd_;
    std::optional<ReplacingFile> file_;
    std::size_t capacity_;
    std::string buffer_;
    std::optional<SystemError> error_;
};

// A std::ostream over a BufferedWriter on a descriptor it does not own: the command-line
// program's standard output. The stream turns bad once a write has failed; error() then
// says why.
class WriterStream final : public std::ostream {
  public:
    WriterStream(int fd, std::size_t capacity);
    WriterStream(const WriterStream&) = delete;
    WriterStream& operator=(const WriterStream&) = delete;
    ~WriterStream() override;

    // The error of the first failed write, if any, after writing out what the buffer holds.
    std::optional<SystemError> error();

  private:
    struct Buffer final : std::streambuf {
        Buffer(int fd, std::size_t capacity) : writer(fd, capacity) {}
        std::streamsize xsputn(const char* data, std::streamsize size) override;
        int_type overflow(int_type c) override;
        int sync() override;

        BufferedWriter writer;
    };

    Buffer buffer_;
};

// Flushes `out` and returns the error of its first failed write: the writer's own for a
// WriterStream, EIO for any other stream in a failed state; nothing when all went well. The
// error names no path.
std::optional<SystemError> write_error(std::ostream& out);

}  // namespace my
