/*
 * Reads and writes whole files through POSIX descriptors, giving the system's message for the
 * error code as text on failure. Descriptor closes the descriptor on every return, early ones
 * included.
 */
#include "pellora/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pellora {
namespace {

std::string os_error(int code) { return std::generic_category().message(code); }

// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

tl::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return tl::unexpected(os_error(errno));
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        // A read that returns 0 means end of file. An interrupted call is tried again rather than
        // reported.
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(os_error(errno));
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

tl::expected<void, std::string> write_file(const std::filesystem::path& path,
                                           std::string_view content) {
    // O_TRUNC empties an existing file before writing. A new file gets mode 0644, less whatever
    // the process umask removes.
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) return tl::unexpected(os_error(errno));
    while (!content.empty()) {
        // write may take fewer bytes than it was given, so the remaining bytes are written again
        // until none are left.
        const ssize_t count = ::write(file.get(), content.data(), content.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(os_error(errno));
        }
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

}  // namespace pellora
