#include "my/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "my/files.hpp"
#include "my/output.hpp"
#include "my/signal_cleanup.hpp"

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

// The file at the end of the symbolic links at `path`, followed as the system follows them
// when it opens a path (a relative link from the link's own folder), and its status; no
// status when nothing is there yet. Fails as the system does on a loop.
struct Target {
    std::string path;
    std::optional<struct stat> status;
};

tl::expected<Target, SystemError> follow_links(const std::string& path) {
    // The most links the system follows in one path.
    constexpr int kMaxLinks = 40;
    std::string target = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) {
            if (errno == ENOENT) return Target{std::move(target), std::nullopt};
            return failed(errno, path);
        }
        if (!S_ISLNK(status.st_mode)) return Target{std::move(target), status};
        if (links == kMaxLinks) return failed(ELOOP, path);
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return failed(error.value(), path);
        target = (fs::path(target).parent_path() / next).string();
    }
}

// The folder a new file at `target` goes into, as an error names it.
std::string folder_of(const std::string& target) {
    const fs::path folder = fs::path(target).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

ReplacingFile::ReplacingFile(int fd, std::string path, std::string temporary, std::string target,
                             int registered)
    : fd_(fd),
      path_(std::move(path)),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      registered_(registered) {}

tl::expected<ReplacingFile, SystemError> ReplacingFile::create(const std::string& path) {
    auto found = follow_links(path);
    if (!found) return tl::unexpected(std::move(found.error()));
    std::string target = std::move(found->path);
    const std::optional<struct stat>& old = found->status;
    if (old) {
        if (S_ISDIR(old->st_mode)) return failed(EISDIR, path);
        if (!S_ISREG(old->st_mode)) return failed(0, path);
        // A file its owner made read-only stays refused, as it was when it was opened for
        // writing, though its folder would let a new file replace it.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return failed(errno, path);
        }
    }
    // Renaming a new file over another name of the old file's would split the two.
    if (!old || old->st_nlink == 1) {
        while (true) {
            std::string temporary = temporary_beside(target);
            const auto [fd, slot] = create_listed_file(temporary);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) {
                const int error = errno;
                const bool folder_refused = error == EACCES || error == EPERM || error == EROFS;
                // Only a folder that refuses sends the writer to the old file: after any other
                // failure (a full disk) writing in place would lose the earlier file as well.
                if (old && folder_refused) break;
                return failed(error, folder_refused ? folder_of(target) : path);
            }
            ReplacingFile file(fd, path, temporary, target, slot);
            if (!old) return file;
            // The owner first: a change of owner would cut the mode.
            auto permissions = read_permissions(target, *old);
            if (permissions && give_owner(fd, *permissions) == 0 &&
                give_permissions(fd, *permissions) == 0) {
                file.permissions_ = std::move(*permissions);
                return file;
            }
            file.discard();
            break;
        }
    }
    // In place: opened without blocking and checked again, in case something else took the
    // name meanwhile, and truncated only then.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errno, path);
    ReplacingFile file(fd, path, {}, std::move(target), -1);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return failed(errno, path);
    if (!S_ISREG(status.st_mode)) return failed(0, path);
    if (::ftruncate(fd, 0) != 0) return failed(errno, path);
    return file;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      registered_(std::exchange(other.registered_, -1)),
      permissions_(std::move(other.permissions_)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        registered_ = std::exchange(other.registered_, -1);
        permissions_ = std::move(other.permissions_);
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
    // A write by a process without the right to keep them clears setuid and setgid, and any
    // write clears the file's capabilities (an attribute), so both are given again after the
    // last one.
    int error = permissions_ ? give_permissions(fd_, *permissions_) : 0;
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (temporary_.empty()) {
        if (error == 0) return {};
        return failed(error, path_);
    }
    if (error != 0) {
        remove_listed_file(temporary_, std::exchange(registered_, -1));
        return failed(error, path_);
    }
    error = rename_listed_file(temporary_, target_, std::exchange(registered_, -1));
    if (error == 0) return {};
    return failed(error, path_);
}

void ReplacingFile::discard() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    if (temporary_.empty()) return;
    remove_listed_file(temporary_, std::exchange(registered_, -1));
}

void ReplacingFile::finish(std::optional<SystemError>& first_error) {
    if (first_error) {
        discard();
    } else if (auto committed = commit(); !committed) {
        first_error = std::move(committed.error());
    }
}

}  // namespace my
