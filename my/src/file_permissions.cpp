#include "my/file_permissions.hpp"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace my {
namespace {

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

}  // namespace

tl::expected<FilePermissions, int> read_permissions(const std::string& path,
                                                    const struct stat& status) {
    auto attributes = attributes_at(path);
    if (!attributes) return tl::unexpected(attributes.error());
    return FilePermissions{status.st_uid, status.st_gid, status.st_mode, std::move(*attributes)};
}

int give_owner(int fd, const FilePermissions& permissions) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (status.st_uid == permissions.owner && status.st_gid == permissions.group) return 0;
    return ::fchown(fd, permissions.owner, permissions.group) == 0 ? 0 : errno;
}

int give_permissions(int fd, const FilePermissions& permissions) {
    constexpr mode_t kModeBits = 07777;
    const mode_t mode = permissions.mode & kModeBits;
    if (::fchmod(fd, mode) != 0) return errno;
    if (const int error = give_attributes(fd, permissions.attributes); error != 0) return error;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    const auto given = attributes_of(fd);
    if (!given) return given.error();
    return (status.st_mode & kModeBits) == mode && *given == permissions.attributes ? 0 : EPERM;
}

}  // namespace my
