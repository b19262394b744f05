// Extended attributes and access ACLs of files, set and read straight through the system's
// calls, for the tests of what the writers keep of the files they replace.
//
// acl_attribute(entries): an access ACL in the form the system keeps it in the attribute
//     "system.posix_acl_access": a version word (2), then per entry its tag, permissions
//     and user or group id, little-endian; entries in the order the system keeps them (by tag,
//     then by id).
// shared_acl(): the access ACL of a file shared with one more user: the owner rw-, user 4321
//     rw-, the file's group r--, the mask rw- (so the group bits of the file's mode read rw-),
//     others r--.
// set_attribute(path, name, value): sets the attribute on the file at `path`; 0, or the
//     system's error number.
// attributes_of(path): every extended attribute of the file at `path` that this process can
//     see, by name; empty when it has none or cannot be read.
// attributes_unsupported(folder): why files in `folder` cannot hold a user attribute and an
//     access ACL, for a test to skip with; empty when they can.
#pragma once

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace varnel_testing {

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t kAclUserObj = 0x01;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObj = 0x04;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclOther = 0x20;
// The id of the entries that name no user or group.
constexpr std::uint32_t kAclNoId = 0xffffffff;

inline std::string acl_attribute(const std::vector<AclEntry>& entries) {
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int at = 0; at < size; ++at) bytes.push_back(static_cast<char>(value >> (8 * at)));
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

inline std::string shared_acl() {
    return acl_attribute({{kAclUserObj, 6, kAclNoId},
                          {kAclUser, 6, 4321},
                          {kAclGroupObj, 4, kAclNoId},
                          {kAclMask, 6, kAclNoId},
                          {kAclOther, 4, kAclNoId}});
}

inline int set_attribute(const std::string& path, const std::string& name,
                         const std::string& value) {
    return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

inline std::map<std::string, std::string> attributes_of(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::vector<char> names(65536);
    const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < listed;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        std::string value(65536, '\0');
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0) continue;
        value.resize(static_cast<std::size_t>(got));
        attributes[name] = value;
    }
    return attributes;
}

inline std::string attributes_unsupported(const std::filesystem::path& folder) {
    const std::string probe = (folder / "attribute_probe").string();
    std::ofstream(probe).put('x');
    const int user = set_attribute(probe, "user.probe", "x");
    const int acl = set_attribute(probe, "system.posix_acl_access", shared_acl());
    std::filesystem::remove(probe);
    if (user != 0) return folder.string() + " keeps no user attributes: " + std::strerror(user);
    if (acl != 0) return folder.string() + " keeps no access ACLs: " + std::strerror(acl);
    return {};
}

}  // namespace varnel_testing
