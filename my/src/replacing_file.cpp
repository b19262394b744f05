#include "my/replacing_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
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

// The new files a signal handler removes. The handler may take no lock and allocate nothing,
// so the names live in fixed slots that a writer claims and frees with atomic steps; a name
// too long for a slot, or a file beyond the last slot, is simply not removed by a signal.
constexpr std::size_t kSlots = 64;
enum SlotState : int { kFree, kFilling, kHeld };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
std::array<Slot, kSlots> slots;
static_assert(std::atomic<int>::is_always_lock_free);

int hold_name(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t at = 0; at < kSlots; ++at) {
        int expected = kFree;
        if (slots[at].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[at].path, path.c_str(), path.size() + 1);
            slots[at].state.store(kHeld, std::memory_order_release);
            return static_cast<int>(at);
        }
    }
    return -1;
}

void release_name(int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].state.store(kFree);
}

constexpr std::array kCleanupSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// kCleanupSignals as a set, to hold them all at once.
sigset_t cleanup_signal_set() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kCleanupSignals) sigaddset(&signals, signal);
    return signals;
}

// Keeps the cleanup signals waiting on this thread while it lives.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t held = cleanup_signal_set();
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

// Set by the handler of the first cleanup signal, before it looks at the slots.
std::atomic<bool> ending{false};
// Threads in a NewFileStep.
std::atomic<int> files_in_step{0};

// A step that a cleanup signal must find either done or not begun, so that it never finds a
// file without its name or a name without its file: creating a new file and taking a slot
// for its name, or renaming the file (removing it when that fails) and giving the slot back.
// The signals are held on this thread meanwhile, but a handler may run on another thread (a
// worker's): it sets `ending`, then waits for the steps under way. A step counts itself, then
// looks at `ending`. All four in one total order, either the handler sees the step and waits
// for it, or the step sees `ending`: it then begins nothing and waits, signals still held, for
// the handler to end the process, so that no file appears after the handler looked and no
// rename fails on a file the handler removed. A step neither allocates nor takes a lock: the
// handler may be waiting for it on a thread that it interrupted while that thread held the
// allocator's lock, or any other.
class NewFileStep {
  public:
    NewFileStep() {
        files_in_step.fetch_add(1);
        if (ending.load()) {
            files_in_step.fetch_sub(1);
            while (true) ::pause();
        }
    }
    NewFileStep(const NewFileStep&) = delete;
    NewFileStep& operator=(const NewFileStep&) = delete;
    ~NewFileStep() { files_in_step.fetch_sub(1); }

  private:
    // Taken before the step counts itself and given back after.
    const SignalsHeld held_;
};

// Creates the new file at `path` and takes a slot for its name, in one step.
struct NamedFile {
    int fd;
    int slot;
};
NamedFile create_named(const std::string& path) {
    const NewFileStep step;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    const int slot = fd >= 0 ? hold_name(path) : -1;
    errno = error;
    return {fd, slot};
}

extern "C" void remove_temporaries_and_end(int number) {
    ending.store(true);
    while (files_in_step.load() != 0) {
    }
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld) ::unlink(slot.path);
    }
    ::signal(number, SIG_DFL);
    // Delivered once the handler returns, with the default action.
    ::raise(number);
}

// The extended attributes of a file by name, its access ACL among them
// ("system.posix_acl_access").
using Attributes = std::map<std::string, std::string>;

// The list or value that `get` reads, called as getxattr is with a buffer and its size; or the
// error. Asks for the size first, and again when the value grew meanwhile.
template <typename Get>
tl::expected<std::string, int> read_sized(const Get& get) {
    while (true) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return tl::unexpected(errno);
        std::string text(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(text.data(), text.size());
        if (got >= 0) {
            text.resize(static_cast<std::size_t>(got));
            return text;
        }
        if (errno != ERANGE) return tl::unexpected(errno);
    }
}

// The extended attributes of one file, named by `list` and read by `get` (called as listxattr
// and getxattr are, without the file); none where the file system keeps none.
template <typename List, typename Get>
tl::expected<Attributes, int> read_attributes(const List& list, const Get& get) {
    const auto names = read_sized(list);
    if (!names && names.error() == ENOTSUP) return Attributes{};
    if (!names) return tl::unexpected(names.error());
    Attributes attributes;
    for (std::size_t at = 0; at < names->size();) {
        std::string name(names->c_str() + at);
        at += name.size() + 1;
        auto value = read_sized(
            [&](char* buffer, std::size_t size) { return get(name.c_str(), buffer, size); });
        // Removed since the list was read.
        if (!value && value.error() == ENODATA) continue;
        if (!value) return tl::unexpected(value.error());
        attributes.emplace(std::move(name), std::move(*value));
    }
    return attributes;
}

tl::expected<Attributes, int> attributes_at(const std::string& path) {
    return read_attributes(
        [&](char* buffer, std::size_t size) { return ::listxattr(path.c_str(), buffer, size); },
        [&](const char* name, char* buffer, std::size_t size) {
            return ::getxattr(path.c_str(), name, buffer, size);
        });
}

tl::expected<Attributes, int> attributes_of(int fd) {
    return read_attributes(
        [&](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); },
        [&](const char* name, char* buffer, std::size_t size) {
            return ::fgetxattr(fd, name, buffer, size);
        });
}

// Gives the file open at `fd` exactly the attributes `wanted`: removes those it has beyond
// them (a folder's default ACL gives a new file an access ACL of its own) and sets those it
// lacks or holds otherwise; 0, or the error.
int give_attributes(int fd, const Attributes& wanted) {
    const auto present = attributes_of(fd);
    if (!present) return present.error();
    for (const auto& [name, value] : *present) {
        if (!wanted.contains(name) && ::fremovexattr(fd, name.c_str()) != 0) return errno;
    }
    for (const auto& [name, value] : wanted) {
        const auto found = present->find(name);
        if (found != present->end() && found->second == value) continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
}

// Gives the file open at `fd` every mode bit of `mode`, setuid, setgid and sticky included,
// then exactly the extended attributes `attributes` (after the mode, which would rewrite an
// ACL's mask), and checks that it holds them all; 0, or the error. The system drops setgid
// silently where the process is not in the file's group: that is EPERM here.
int give_permissions(int fd, mode_t mode, const Attributes& attributes) {
    constexpr mode_t kModeBits = 07777;
    if (::fchmod(fd, mode & kModeBits) != 0) return errno;
    if (const int error = give_attributes(fd, attributes); error != 0) return error;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    const auto given = attributes_of(fd);
    if (!given) return given.error();
    return (status.st_mode & kModeBits) == (mode & kModeBits) && *given == attributes ? 0 : EPERM;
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
            const auto [fd, slot] = create_named(temporary);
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
            // The new file takes the old one's owner and group where this process may give
            // them (root may, others only their own groups), then its mode, which a change of
            // owner would have cut, every bit of it, and its extended attributes.
            struct stat fresh {};
            const bool owned = ::fstat(fd, &fresh) == 0 &&
                               ((fresh.st_uid == old->st_uid && fresh.st_gid == old->st_gid) ||
                                ::fchown(fd, old->st_uid, old->st_gid) == 0);
            auto attributes = attributes_at(target);
            if (owned && attributes && give_permissions(fd, old->st_mode, *attributes) == 0) {
                file.mode_ = old->st_mode;
                file.attributes_ = std::move(*attributes);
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
      mode_(other.mode_),
      attributes_(std::move(other.attributes_)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
        registered_ = std::exchange(other.registered_, -1);
        mode_ = other.mode_;
        attributes_ = std::move(other.attributes_);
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
    int error = mode_ ? give_permissions(fd_, *mode_, attributes_) : 0;
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (temporary_.empty()) {
        if (error == 0) return {};
        return failed(error, path_);
    }
    {
        // The error is built only after the step: a handler may be waiting for the step on a
        // thread it interrupted inside the allocator.
        const NewFileStep step;
        if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
        if (error != 0) ::unlink(temporary_.c_str());
        release_name(std::exchange(registered_, -1));
    }
    if (error == 0) return {};
    return failed(error, path_);
}

void ReplacingFile::discard() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    release_name(std::exchange(registered_, -1));
}

void ReplacingFile::finish(std::optional<SystemError>& first_error) {
    if (first_error) {
        discard();
    } else if (auto committed = commit(); !committed) {
        first_error = std::move(committed.error());
    }
}

void remove_temporary_files_on_signals() {
    for (const int signal : kCleanupSignals) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = remove_temporaries_and_end;
        action.sa_mask = cleanup_signal_set();
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace my
