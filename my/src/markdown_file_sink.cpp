#include "my/markdown_file_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace my {

tl::expected<MarkdownFileSink, std::string> MarkdownFileSink::create(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int error = errno;
        return tl::unexpected(fmt::format("Cannot create file: {} (os error {})",
                                          std::system_category().message(error), error));
    }
    return MarkdownFileSink(descriptor);
}

MarkdownFileSink::MarkdownFileSink(int descriptor) : descriptor_(descriptor) {
    buffer_.reserve(kBufferSize);
}

MarkdownFileSink::MarkdownFileSink(MarkdownFileSink&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      buffer_(std::move(other.buffer_)),
      failed_(other.failed_) {}

MarkdownFileSink::~MarkdownFileSink() { (void)close(); }

void MarkdownFileSink::emit(std::string line) {
    if (descriptor_ < 0) return;
    append(line.data(), line.size());
    append("\n", 1);
}

void MarkdownFileSink::append(const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t room = kBufferSize - buffer_.size();
        const std::size_t taken = size < room ? size : room;
        buffer_.append(data, taken);
        data += taken;
        size -= taken;
        if (buffer_.size() == kBufferSize) flush();
    }
}

void MarkdownFileSink::flush() {
    std::size_t written = 0;
    while (!failed_ && written < buffer_.size()) {
        const auto result =
            ::write(descriptor_, buffer_.data() + written, buffer_.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) {
            failed_ = true;
        } else {
            written += static_cast<std::size_t>(result);
        }
    }
    buffer_.clear();
}

tl::expected<void, std::string> MarkdownFileSink::close() {
    if (descriptor_ < 0) return {};
    flush();
    if (::close(std::exchange(descriptor_, -1)) != 0) failed_ = true;
    if (failed_) return tl::unexpected(std::string("Failed to write to .md file"));
    return {};
}

}  // namespace my
