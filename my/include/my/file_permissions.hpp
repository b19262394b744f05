// What a new file takes from the file it replaces (replacing_file.hpp), so that whoever could
// read or write the old one can read or write the new one as before: the owner and group,
// every mode bit (setuid, setgid and sticky too) and every extended attribute, the access ACL
// ("system.posix_acl_access") among them. They are read from the old file, given to the new
// one and checked there, since the system drops some of them silently.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <string>

#include <tl/expected.hpp>

namespace my {

struct FilePermissions {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    // The extended attributes by name.
    std::map<std::string, std::string> attributes;
};

// The permissions of the file at `path`, whose status is `status`: those in `status`, and the
// file's extended attributes, or the error number that kept them from being read; none on a
// file system that keeps none. Attributes that the process cannot see are not among them:
// those of the trusted namespace, which only root sees.
tl::expected<FilePermissions, int> read_permissions(const std::string& path,
                                                    const struct stat& status);

// Gives the file open at `fd` the owner and group of `permissions`, where they are not its own
// already and this process may give them (root may, others only their own groups); 0, or the
// error number.
int give_owner(int fd, const FilePermissions& permissions);

// Gives the file open at `fd` every mode bit of `permissions`, then exactly its extended
// attributes (after the mode, which would rewrite an access ACL's mask): those the file has
// beyond them, such as the access ACL a folder's default ACL gives a new file, are removed.
// Then checks that the file holds them all; 0, or the error number. What the system drops
// silently is EPERM: setgid where the process is not in the file's group.
int give_permissions(int fd, const FilePermissions& permissions);

}  // namespace my
