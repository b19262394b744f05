#include "my/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "my/files.hpp"
#include "my/output.hpp"

namespace my {
namespace {

namespace fs = std::filesystem;

// The file that replaces `target` is hidden beside it and bears a random part, so that two
// runs writing the same path at once never share it.
std::string temporary_beside(const std::string& target) {
    constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Room for the dot and the random part within the longest name a folder holds.
    constexpr std::size_t kNameRoom = 200;
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    const fs::path path(target);
    std::string name(1, '.');
    name += path.filename().string().substr(0, kNameRoom);
    name += '.';
    for (int i = 0; i < 8; ++i) name.push_back(kLetters[letter(random)]);
    return (path.parent_path() / name).string();
}

tl::unexpected<SystemError> failed(int code, const std::string& path) {
    return tl::unexpected(SystemError{code, path});
}

// The file a symbolic link at `path` names, found as the system would follow it; `path`
// itself when it is no link.
tl::expected<std::string, SystemError> followed(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) return failed(errno, path);
    return std::string(real.get());
}

}  // namespace

ReplacingFile::ReplacingFile(int fd, std::string path, std::string temporary, std::string target)
    : fd_(fd),
      path_(std::move(path)),
      temporary_(std::move(temporary)),
      target_(std::move(target)) {}

tl::expected<ReplacingFile, SystemError> ReplacingFile::create(const std::string& path) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return failed(errno, path);
    std::string target = path;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return failed(EISDIR, path);
        if (!S_ISREG(old.st_mode)) return failed(0, path);
        // Replacing needs only the folder's permission; a file its owner made read-only
        // stays refused, as it was when it was opened for writing.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return failed(errno, path);
        auto real = followed(path);
        if (!real) return tl::unexpected(std::move(real.error()));
        target = std::move(*real);
    }
    while (true) {
        std::string temporary = temporary_beside(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failed(errno, path);
        }
        ReplacingFile file(fd, path, std::move(temporary), std::move(target));
        if (exists && ::fchmod(fd, old.st_mode & 0777) != 0) return failed(errno, path);
        return file;
    }
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
    }
    return *this;
}

ReplacingFile::~ReplacingFile() { discard(); }

tl::expected<void, SystemError> ReplacingFile::write(std::string_view data) {
    if (auto written = write_all(fd_, data); !written) return failed(written.error().code, path_);
    return {};
}

tl::expected<void, SystemError> ReplacingFile::commit() {
    if (fd_ < 0) return {};
    // Linux releases the descriptor even when close fails, so it is never retried.
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    if (closed && ::rename(temporary_.c_str(), target_.c_str()) == 0) return {};
    const int error = errno;
    ::unlink(temporary_.c_str());
    return failed(error, path_);
}

void ReplacingFile::discard() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    ::unlink(temporary_.c_str());
}

void ReplacingFile::finish(std::optional<SystemError>& first_error) {
    if (first_error) {
        discard();
    } else if (auto committed = commit(); !committed) {
        first_error = std::move(committed.error());
    }
}

}  // namespace my
