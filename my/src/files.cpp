/*
 * Formats system errors for messages, and opens and reads regular files by descriptor. A
 * SystemError with code 0 stands for something that is not a regular file; ReadableFile::open
 * produces it. read_whole_file reads a file whole through a ReadableFile.
 */
#include "my/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "my/messages.hpp"

namespace my {

std::string os_error_text(int error_number) {
    return fmt::format(kOsError, std::system_category().message(error_number), error_number);
}

std::string SystemError::description() const {
    // Code 0 has no system message, so it gets the not-a-regular-file text, and text() shows it
    // without a number.
    return code == 0 ? std::string(kNotRegularFile) : std::system_category().message(code);
}

std::string SystemError::text() const { return code == 0 ? description() : os_error_text(code); }

std::string SystemError::message() const {
    return path.empty() ? text() : fmt::format("{}: {}", path, text());
}

tl::expected<ReadableFile, SystemError> ReadableFile::open(const std::string& path) {
    const auto failed = [&path](int code) { return tl::unexpected(SystemError{code, path}); };
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then rejects it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return failed(errno);
    // Built before the checks, so the descriptor is closed on every failure below.
    ReadableFile file(descriptor, 0, path);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return failed(errno);
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return failed(0);
    // A negative reported size counts as 0.
    file.reported_size_ = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return file;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      reported_size_(other.reported_size_),
      path_(std::move(other.path_)) {}

ReadableFile::~ReadableFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

tl::expected<std::size_t, SystemError> ReadableFile::read_at(std::size_t offset, char* buffer,
                                                             std::size_t count) const {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::pread(descriptor_, buffer + filled, count - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(SystemError{errno, path_});
        }
        // End of file: fewer than `count` bytes are returned, with EINTR having been retried.
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

tl::expected<std::string, SystemError> read_whole_file(const std::string& path) {
    const auto file = ReadableFile::open(path);
    if (!file) return tl::unexpected(file.error());
    // A file that reports a size of 0 starts from a 4096-byte buffer.
    std::string text;
    // One byte beyond the reported size, so that the read of a file that kept its size
    // fills less than the buffer and the end is found at once.
    text.resize(file->reported_size() > 0 ? file->reported_size() + 1 : 4096);
    if (auto read = file->read_rest(text, 0); !read) return tl::unexpected(read.error());
    return text;
}

}  // namespace my
