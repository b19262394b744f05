/*
 * Buffers text and writes it out whenever the buffer fills, either to a plain descriptor or
 * through a ReplacingFile that close() commits. The first write failure is kept and stops all
 * later writes; status(), flush() and close() report it. WriterStream puts a std::ostream over a
 * writer, and write_error reads a stream's failure back.
 */
#include "my/buffered_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "my/output.hpp"

namespace my {

tl::expected<BufferedWriter, SystemError> BufferedWriter::create(const std::string& path,
                                                                 std::size_t capacity) {
    auto file = ReplacingFile::create(path);
    if (!file) return tl::unexpected(std::move(file.error()));
    return BufferedWriter(std::move(*file), capacity);
}

BufferedWriter::BufferedWriter(int fd, std::size_t capacity)
    : fd_(fd), capacity_(std::max<std::size_t>(capacity, 1)) {
    buffer_.reserve(capacity_);
}

BufferedWriter::BufferedWriter(ReplacingFile file, std::size_t capacity)
    : BufferedWriter(file.fd(), capacity) {
    file_ = std::move(file);
}

BufferedWriter::BufferedWriter(BufferedWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      file_(std::move(other.file_)),
      capacity_(other.capacity_),
      buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)) {
    other.file_.reset();
}

BufferedWriter::~BufferedWriter() {
    if (!file_) write_out();
}

void BufferedWriter::write(std::string_view text) {
    while (fd_ >= 0 && !error_ && !text.empty()) {
        // With capacity 4 and "ab" buffered, "cdefg" adds "cd", writes "abcd" out, then buffers
        // "efg".
        const std::size_t taken = std::min(text.size(), capacity_ - buffer_.size());
        buffer_.append(text.substr(0, taken));
        text.remove_prefix(taken);
        if (buffer_.size() == capacity_) write_out();
    }
}

void BufferedWriter::write_out() {
    if (fd_ >= 0 && !error_) {
        auto written = file_ ? file_->write(buffer_) : write_all(fd_, buffer_);
        if (!written) error_ = std::move(written.error());
    }
    // Cleared even when nothing was written, so text given after a failure or after close() is
    // dropped.
    buffer_.clear();
}

tl::expected<void, SystemError> BufferedWriter::status() const {
    if (error_) return tl::unexpected(*error_);
    return {};
}

tl::expected<void, SystemError> BufferedWriter::flush() {
    write_out();
    return status();
}

tl::expected<void, SystemError> BufferedWriter::close() {
    write_out();
    // Later writes are ignored; finish() commits only if no write failed, and error_ takes a
    // failed commit's error.
    fd_ = -1;
    if (file_) {
        file_->finish(error_);
        file_.reset();
    }
    return status();
}

WriterStream::WriterStream(int fd, std::size_t capacity)
    : std::ostream(nullptr), buffer_(fd, capacity) {
    rdbuf(&buffer_);
}

WriterStream::~WriterStream() { (void)buffer_.writer.flush(); }

std::streamsize WriterStream::Buffer::xsputn(const char* data, std::streamsize size) {
    writer.write(std::string_view(data, static_cast<std::size_t>(size)));
    // Reports every byte as taken even after a failure; the failure shows through sync() and
    // error() instead.
    return size;
}

WriterStream::Buffer::int_type WriterStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    writer.write(std::string_view(&one, 1));
    return c;
}

int WriterStream::Buffer::sync() { return writer.flush() ? 0 : -1; }

std::optional<SystemError> WriterStream::error() {
    if (auto flushed = buffer_.writer.flush(); !flushed) return flushed.error();
    return std::nullopt;
}

std::optional<SystemError> write_error(std::ostream& out) {
    out.flush();
    if (auto* stream = dynamic_cast<WriterStream*>(&out)) return stream->error();
    if (!out) return SystemError{EIO, {}};
    return std::nullopt;
}

}  // namespace my
