#include "my/output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "my/messages.hpp"

namespace my {

tl::expected<void, std::string> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(os_error_text(errno));
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

tl::expected<FileSink, std::string> FileSink::create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return tl::unexpected(fmt::format(kCannotCreateFile, path, os_error_text(errno)));
    return FileSink(fd);
}

FileSink::FileSink(FileSink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), first_error_(std::move(other.first_error_)) {}

FileSink& FileSink::operator=(FileSink&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        first_error_ = std::move(other.first_error_);
    }
    return *this;
}

FileSink::~FileSink() {
    if (fd_ >= 0) ::close(fd_);
}

void FileSink::emit(std::string line) {
    if (fd_ < 0) return;
    // One write for the line and its break, so a line that fails leaves no stray break.
    line.push_back('\n');
    if (auto written = write_all(fd_, line); !written && !first_error_) {
        first_error_ = written.error();
    }
}

tl::expected<void, std::string> FileSink::status() const {
    if (first_error_) return tl::unexpected(*first_error_);
    return {};
}

tl::expected<void, std::string> FileSink::close() {
    if (fd_ >= 0) {
        // Linux releases the descriptor even when close fails, so it is never retried.
        const int closed = ::close(std::exchange(fd_, -1));
        if (closed != 0 && !first_error_) first_error_ = os_error_text(errno);
    }
    return status();
}

void StdoutSink::emit(std::string line) {
    line.push_back('\n');
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void VecSink::emit(std::string line) { lines.push_back(std::move(line)); }

}  // namespace my
