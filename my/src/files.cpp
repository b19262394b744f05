#include "my/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "my/messages.hpp"

namespace my {
namespace {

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

std::string os_error_text(int error_number) {
    return fmt::format(kOsError, std::system_category().message(error_number), error_number);
}

std::string SystemError::description() const {
    return code == 0 ? std::string(kNotRegularFile) : std::system_category().message(code);
}

std::string SystemError::text() const { return code == 0 ? description() : os_error_text(code); }

std::string SystemError::message() const {
    return path.empty() ? text() : fmt::format("{}: {}", path, text());
}

tl::expected<std::string, SystemError> read_whole_file(const std::string& path) {
    const auto failed = [&path](int code) { return tl::unexpected(SystemError{code, path}); };
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return failed(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return failed(errno);
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return failed(0);
    std::string text;
    // One byte beyond the reported size, so that the read of a file that kept its size
    // fills less than the buffer and the next read finds the end at once.
    text.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) text.resize(2 * text.size());
        const ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return text;
}

}  // namespace my
