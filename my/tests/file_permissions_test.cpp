#include "my/file_permissions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "my/output.hpp"
#include "replacing_file_fixture.hpp"
#include "varnel_testing/attributes.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace replacing_file_testing;
using varnel_testing::read_file;

using FilePermissionsTest = ReplacingFileTest;

// Every bit of the mode, setuid, setgid and sticky too.
TEST_F(FilePermissionsTest, ANewFileTakesTheCreationMaskAReplacedOneKeepsItsMode) {
    const mode_t previous = ::umask(027);
    struct Case {
        const char* name;
        mode_t earlier;  // 0 for no earlier file
        mode_t expected;
    };
    const std::vector<Case> cases = {
        {"new.txt", 0, 0640},       {"private.txt", 0600, 0600},     {"script.sh", 0755, 0755},
        {"shared.txt", 0666, 0666}, {"setuid", 04755, 04755},        {"setgid", 02775, 02775},
        {"sticky", 01666, 01666},   {"setuid_setgid", 06755, 06755}, {"all", 07777, 07777},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.file(c.name);
        if (c.earlier != 0) {
            dir_.write(c.name, "earlier");
            ASSERT_EQ(::chmod(path.c_str(), c.earlier), 0);
        }
        replace(path, "new");
        EXPECT_EQ(mode_of(path), c.expected) << c.name;
        EXPECT_EQ(read_file(path), "new") << c.name;
    }
    ::umask(previous);
}

// Root may give the new file the old one's owner, so the file is still replaced whole.
TEST_F(FilePermissionsTest, AnotherUsersFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a file of another user's";
    const std::string path = dir_.write("out.txt", "earlier");
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    replace(path, "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(path), "new");
}

// The outcome of writing `text` to `path` as a plain writer does: truncated, then written;
// "written", or the error.
std::string truncate_and_write(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const auto written = my::write_all(fd, text);
    ::close(fd);
    return written ? "written" : written.error().text();
}

// A writer without root's rights makes the system clear setuid and setgid with each write to
// a file: the new file is given them again after its last write. A setgid bit that it may not
// give, for a group it is not in, sends it to the old file, written in place, which ends with
// the mode that a file truncated and written by the same writer ends with.
TEST_F(FilePermissionsTest, AWriterWithoutRootsRightsKeepsTheModeBitsOfItsFiles) {
    open_to_every_user();
    const bool root = ::geteuid() == 0;
    const std::string shared = shared_folder();
    constexpr gid_t kForeignGroup = 4322;
    // A file of the writer's, with `mode`, and its group when given.
    const auto make = [&](const std::string& path, mode_t mode, std::optional<gid_t> group) {
        dir_.write(fs::path(path).lexically_relative(dir_.path()).string(), "earlier");
        if (root) {
            EXPECT_EQ(::chown(path.c_str(), kNobody, group.value_or(kNoGroup)), 0);
        }
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    };
    const auto inode = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_ino;
    };

    for (const mode_t mode : {04755, 02775, 06755, 01666}) {
        const std::string path = shared + "/" + std::to_string(mode);
        SCOPED_TRACE(path);
        make(path, mode, std::nullopt);
        const ino_t earlier = inode(path);
        EXPECT_EQ(as_unprivileged([&] { return write_through(path, "new"); }), "written");
        EXPECT_EQ(read_file(path), "new");
        EXPECT_EQ(mode_of(path), mode);
        EXPECT_NE(inode(path), earlier);
    }
    EXPECT_EQ(varnel_testing::entry_count(shared), 4);

    if (!root) return;
    // A folder whose new files take its group, one the writer is not in.
    const std::string grouped = dir_.file("grouped");
    fs::create_directory(grouped);
    ASSERT_EQ(::chown(grouped.c_str(), -1, kForeignGroup), 0);
    ASSERT_EQ(::chmod(grouped.c_str(), 02777), 0);
    const std::string foreign = grouped + "/foreign";
    const std::string twin = grouped + "/twin";
    make(foreign, 02664, kForeignGroup);
    make(twin, 02664, kForeignGroup);
    const ino_t earlier = inode(foreign);
    EXPECT_EQ(as_unprivileged([&] { return write_through(foreign, "new"); }), "written");
    EXPECT_EQ(as_unprivileged([&] { return truncate_and_write(twin, "new"); }), "written");
    EXPECT_EQ(read_file(foreign), "new");
    EXPECT_EQ(mode_of(foreign), mode_of(twin));
    EXPECT_EQ(inode(foreign), earlier);
    EXPECT_EQ(varnel_testing::entry_count(grouped), 2);
}

// File capabilities as the system keeps them in "security.capability" (revision 2: a magic
// word, then the permitted and inheritable sets, low words first): CAP_NET_BIND_SERVICE (bit
// 10) permitted.
const std::string kBindCapability("\0\0\0\x02\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);

struct AttributeCase {
    const char* name;
    // The attributes of the file before it is replaced, and whether the writer works
    // without root's rights (as nobody, when the tests run as root).
    std::map<std::string, std::string> attributes;
    bool unprivileged;
    // Whether the file is replaced by a new one; else written in place.
    bool replaced;
};

// A replaced file keeps its access ACL and every extended attribute: a new file is given them
// all after its mode, and where the writer may not give one, the old file is written in place.
TEST_F(FilePermissionsTest, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    if (const std::string why = varnel_testing::attributes_unsupported(dir_.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    open_to_every_user();
    const bool root = ::geteuid() == 0;
    const std::string shared = shared_folder();
    const std::vector<AttributeCase> cases = {
        {"an access ACL and a user attribute",
         {{"system.posix_acl_access", varnel_testing::shared_acl()}, {"user.note", "kept"}},
         false,
         true},
        {"the same, written by a user without root's rights",
         {{"system.posix_acl_access", varnel_testing::shared_acl()}, {"user.note", "kept"}},
         true,
         true},
        {"attributes that only root may set",
         {{"security.note", "kept"}, {"trusted.note", "kept"}, {"user.note", "kept"}},
         false,
         true},
        {"file capabilities, which every write clears",
         {{"security.capability", kBindCapability}, {"user.note", "kept"}},
         false,
         true},
        {"a security attribute the writer may not set",
         {{"security.note", "kept"}, {"system.posix_acl_access", varnel_testing::shared_acl()}},
         true,
         false},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root sets attributes outside the user and system namespaces.
        const bool needs_root =
            c.unprivileged ||
            std::any_of(c.attributes.begin(), c.attributes.end(), [](const auto& attribute) {
                return attribute.first.starts_with("security.") ||
                       attribute.first.starts_with("trusted.");
            });
        if (needs_root && !root) continue;
        const std::string path = shared + "/" + c.name;
        dir_.write(fs::path(path).lexically_relative(dir_.path()).string(), "earlier");
        if (c.unprivileged) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        for (const auto& [name, value] : c.attributes) {
            ASSERT_EQ(varnel_testing::set_attribute(path, name, value), 0) << name;
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const auto replace_it = [&] { return write_through(path, "new"); };
        EXPECT_EQ(c.unprivileged ? as_unprivileged(replace_it) : replace_it(), "written");
        EXPECT_EQ(read_file(path), "new");
        EXPECT_EQ(varnel_testing::attributes_of(path), c.attributes);
        EXPECT_EQ(mode_of(path), 0664u);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
    }
    EXPECT_EQ(varnel_testing::entry_count(shared), root ? 5 : 1);
}

// A folder's default ACL gives a new file an access ACL of its own: the file it replaces had
// none, nor has the new one.
TEST_F(FilePermissionsTest, AFolderDefaultAclIsNotGivenToAReplacedFile) {
    if (const std::string why = varnel_testing::attributes_unsupported(dir_.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string path = dir_.write("inheriting/out.txt", "earlier");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(varnel_testing::set_attribute(dir_.file("inheriting"), "system.posix_acl_default",
                                            varnel_testing::shared_acl()),
              0);
    replace(path, "new");
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(varnel_testing::attributes_of(path), (std::map<std::string, std::string>{}));
    EXPECT_EQ(mode_of(path), 0640u);
}

}  // namespace
