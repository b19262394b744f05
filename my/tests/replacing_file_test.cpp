#include "my/replacing_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "my/buffered_writer.hpp"
#include "my/output.hpp"
#include "varnel_testing/attributes.hpp"
#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using varnel_testing::read_file;

class ReplacingFileTest : public ::testing::Test {
  protected:
    // The names in the test's folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }
    static void write(const my::ReplacingFile& file, const std::string& text) {
        ASSERT_EQ(::write(file.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Replaces `path` with `text` through a ReplacingFile, committed.
    static void replace(const std::string& path, const std::string& text) {
        auto file = my::ReplacingFile::create(path);
        ASSERT_TRUE(file) << file.error().message();
        write(*file, text);
        ASSERT_TRUE(file->commit());
    }
    static mode_t mode_of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    varnel_testing::TempDir dir_{"replacing_file_test_"};
};

TEST_F(ReplacingFileTest, TheNewFileTakesThePathWholeOnlyWhenCommitted) {
    const std::string path = dir_.write("out.txt", "earlier file, complete\n");
    auto file = my::ReplacingFile::create(path);
    ASSERT_TRUE(file) << file.error().message();
    write(*file, "new ");
    write(*file, "file\n");
    // Readers of the path see the earlier file until the new one is complete.
    EXPECT_EQ(read_file(path), "earlier file, complete\n");
    EXPECT_EQ(names().size(), 2u);
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(read_file(path), "new file\n");
    EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
    EXPECT_EQ(file->fd(), -1);
}

TEST_F(ReplacingFileTest, AFileNotCommittedLeavesTheEarlierOneAndNoTrace) {
    const std::string path = dir_.write("out.txt", "earlier");
    {
        auto file = my::ReplacingFile::create(path);
        ASSERT_TRUE(file) << file.error().message();
        write(*file, "half of the new");
    }
    EXPECT_EQ(read_file(path), "earlier");
    auto discarded = my::ReplacingFile::create(path);
    ASSERT_TRUE(discarded);
    write(*discarded, "half of the new");
    discarded->discard();
    EXPECT_EQ(read_file(path), "earlier");
    EXPECT_EQ(names(), std::set<std::string>{"out.txt"});

    const std::string fresh = dir_.file("fresh.txt");
    { ASSERT_TRUE(my::ReplacingFile::create(fresh)); }
    EXPECT_FALSE(fs::exists(fresh));
}

// A FIFO without a reader would hold a writer that opens it forever; a device or a socket
// never holds a report. None is opened, and each stays as it was.
TEST_F(ReplacingFileTest, APathThatIsNoRegularFileIsRefusedAtOnceAndUntouched) {
    const std::string fifo = dir_.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socket_path = dir_.file("socket");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    fs::create_directory(dir_.file("folder"));
    fs::create_symlink("/dev/null", dir_.file("device_link"));
    fs::create_symlink("fifo_link", dir_.file("fifo_chain"));
    fs::create_symlink(fifo, dir_.file("fifo_link"));
    fs::create_symlink("loop_back", dir_.file("loop"));
    fs::create_symlink("loop", dir_.file("loop_back"));
    fs::create_symlink("self", dir_.file("self"));
    const std::set<std::string> before = names();

    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {fifo, "Not a regular file"},
        {socket_path, "Not a regular file"},
        {dir_.file("device_link"), "Not a regular file"},
        {dir_.file("fifo_chain"), "Not a regular file"},
        {dir_.file("loop"), "Too many levels of symbolic links (os error 40)"},
        {dir_.file("self"), "Too many levels of symbolic links (os error 40)"},
        {"/dev/null", "Not a regular file"},
        {dir_.file("folder"), "Is a directory (os error 21)"},
        {dir_.file("missing/out.txt"), "No such file or directory (os error 2)"},
        {dir_.file("fifo/out.txt"), "Not a directory (os error 20)"},
    };
    // A writer stuck on the FIFO ends the test instead of hanging it.
    ::alarm(10);
    for (const Case& c : cases) {
        const auto file = my::ReplacingFile::create(c.path);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error().text(), c.error) << c.path;
        EXPECT_EQ(file.error().path, c.path);
    }
    ::alarm(0);
    ::close(listener);
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_socket(socket_path));
    EXPECT_TRUE(fs::is_symlink(dir_.file("device_link")));
    EXPECT_EQ(fs::read_symlink(dir_.file("loop")), "loop_back");
}

// Every bit of the mode, setuid, setgid and sticky too.
TEST_F(ReplacingFileTest, ANewFileTakesTheCreationMaskAReplacedOneKeepsItsMode) {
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

TEST_F(ReplacingFileTest, ALinkStaysAndItsFileIsReplaced) {
    const std::string real = dir_.write("kept/real.txt", "earlier");
    const std::string link = dir_.file("link.txt");
    fs::create_symlink(real, link);
    replace(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "new");
    EXPECT_EQ(fs::directory_iterator(dir_.file("kept"))->path(), real);
}

TEST_F(ReplacingFileTest, AFailedCommitRemovesTheNewFile) {
    const std::string path = dir_.file("out.txt");
    auto file = my::ReplacingFile::create(path);
    ASSERT_TRUE(file) << file.error().message();
    write(*file, "new");
    // Something else took the path meanwhile.
    fs::create_directory(dir_.file("out.txt"));
    dir_.write("out.txt/inside", "");
    const auto committed = file->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error(), (my::SystemError{EISDIR, path}));
    EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
}

// A link to a file that does not exist yet names where the file goes: written there, and the
// link stays, however the link is written.
TEST_F(ReplacingFileTest, ADanglingLinkIsFollowedToTheFileItNames) {
    fs::create_directories(dir_.file("kept"));
    fs::create_directories(dir_.file("links"));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string target;
    };
    const std::vector<Case> cases = {
        {"absolute", {{"links/absolute", dir_.file("kept/absolute.txt")}}, "kept/absolute.txt"},
        {"relative to the link's folder",
         {{"links/relative", "../kept/relative.txt"}},
         "kept/relative.txt"},
        {"chained",
         {{"links/first", "second"},
          {"links/second", "../links/third"},
          {"links/third", dir_.file("kept/chained.txt")}},
         "kept/chained.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, held] : c.links) fs::create_symlink(held, dir_.file(link));
        const std::string path = dir_.file(c.links.front().first);
        replace(path, c.name);
        EXPECT_EQ(read_file(dir_.file(c.target)), c.name);
        for (const auto& [link, held] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir_.file(link))) << link;
            EXPECT_EQ(fs::read_symlink(dir_.file(link)), held) << link;
        }
    }
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir_.file("kept"))) {
        kept.insert(entry.path().filename().string());
    }
    EXPECT_EQ(kept, (std::set<std::string>{"absolute.txt", "relative.txt", "chained.txt"}));
}

// Renaming a new file over one of two names would leave the other name with the old text.
TEST_F(ReplacingFileTest, AFileWithASecondNameIsWrittenInPlaceAndBothNamesShowIt) {
    const std::string path = dir_.write("out.txt", "earlier, and longer than the new text");
    const std::string other = dir_.file("other.txt");
    fs::create_hard_link(path, other);
    replace(path, "new");
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(read_file(other), "new");
    EXPECT_TRUE(fs::equivalent(path, other));
    EXPECT_EQ(names(), (std::set<std::string>{"out.txt", "other.txt"}));
}

// Root may give the new file the old one's owner, so the file is still replaced whole.
TEST_F(ReplacingFileTest, AnotherUsersFileKeepsItsOwnerGroupAndMode) {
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

// The user and group that as_unprivileged() runs as when the tests run as root.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// What `body` returns when run by a user without root's rights: nobody, in a child process,
// when the tests run as root (root writes every folder); the tester otherwise.
std::string as_unprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(2);
        }
        const std::string result = body();
        ::_exit(my::write_all(ends[1], result) ? 0 : 3);
    }
    ::close(ends[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, got);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + result;
    return result;
}

// The outcome of writing `text` to `path` through a buffered writer: "written", or the error.
std::string write_through(const std::string& path, const std::string& text) {
    auto file = my::BufferedWriter::create(path);
    if (!file) return file.error().message();
    file->write(text);
    if (auto closed = file->close(); !closed) return closed.error().message();
    return "written";
}

// Where the new file could not take the old one's place whole, the old file is written in
// place: in a folder that may not be written, and for a file whose owner the writer cannot
// give. A folder and a file that both refuse are named in the error as the one that refused.
TEST_F(ReplacingFileTest, WhereRenamingWouldLoseSomethingTheFileIsWrittenInPlace) {
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const std::string locked = dir_.file("locked");
    const std::string writable = dir_.write("locked/writable.txt", "earlier, longer text");
    const std::string read_only = dir_.write("locked/read_only.txt", "earlier");
    const std::string limited = dir_.write("locked/limited.txt", "earlier, longer text");
    ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(limited.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    struct stat info {};
    ASSERT_EQ(::stat(writable.c_str(), &info), 0);
    const ino_t inode = info.st_ino;

    EXPECT_EQ(as_unprivileged([&] { return write_through(writable, "new"); }), "written");
    EXPECT_EQ(read_file(writable), "new");
    ASSERT_EQ(::stat(writable.c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, inode);

    EXPECT_EQ(as_unprivileged([&] { return write_through(read_only, "new"); }),
              read_only + ": Permission denied (os error 13)");
    EXPECT_EQ(read_file(read_only), "earlier");
    EXPECT_EQ(as_unprivileged([&] { return write_through(locked + "/new.txt", "new"); }),
              locked + ": Permission denied (os error 13)");

    // The earlier text is gone once a file is written in place, but a write that fails still
    // fails.
    EXPECT_EQ(as_unprivileged([&] {
                  const varnel_testing::FileSizeLimit limit(4);
                  return write_through(limited, "longer than the limit");
              }),
              limited + ": File too large (os error 27)");
    EXPECT_EQ(read_file(limited), "long");
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    EXPECT_EQ(varnel_testing::entry_count(locked), 3);

    if (::geteuid() != 0) return;
    // A writable folder, but a file of another user's, whose owner nobody cannot give.
    const std::string shared = dir_.file("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::string foreign = dir_.write("shared/foreign.txt", "earlier");
    ASSERT_EQ(::chown(foreign.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(foreign.c_str(), 0666), 0);
    EXPECT_EQ(as_unprivileged([&] { return write_through(foreign, "new"); }), "written");
    ASSERT_EQ(::stat(foreign.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(read_file(foreign), "new");
    EXPECT_EQ(varnel_testing::entry_count(shared), 1);
}

// The outcome of writing `text` to `path` the plain way, truncated in place and then
// written; "written", or the error.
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
TEST_F(ReplacingFileTest, AWriterWithoutRootsRightsKeepsTheModeBitsOfItsFiles) {
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const std::string shared = dir_.file("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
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
TEST_F(ReplacingFileTest, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    if (const std::string why = varnel_testing::attributes_unsupported(dir_.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const std::string shared = dir_.file("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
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
TEST_F(ReplacingFileTest, AFolderDefaultAclIsNotGivenToAReplacedFile) {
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

// How a child process ended: by `signal`, 0 when it ended otherwise or never said it was
// ready; `hung` when it was still there two seconds after the signal, and was killed.
struct Ending {
    int signal = 0;
    bool hung = false;
};

// How a child process running `body` ends when the test sends it `signal`, `delay` after
// `body` wrote a byte to the descriptor it is given to say it is ready. The child starts with
// `signal` at its default action and not held, as a program started from a shell; it leaves
// no core file, and it ends by SIGALRM if it outlives the test's patience.
Ending signal_that_ended(const std::function<void(int)>& body, int signal,
                         std::chrono::microseconds delay) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::signal(signal, SIG_DFL);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, signal);
        ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::alarm(10);
        body(ends[1]);
        ::_exit(2);
    }
    ::close(ends[1]);
    char ready = 0;
    const bool started = child > 0 && ::read(ends[0], &ready, 1) == 1;
    ::close(ends[0]);
    if (child < 0) return {};
    if (started) std::this_thread::sleep_for(delay);
    ::kill(child, started ? signal : SIGKILL);
    int status = 0;
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pid_t waited = 0;
    while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < patience) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return {0, true};
    }
    if (waited != child || !started || !WIFSIGNALED(status)) return {};
    return {WTERMSIG(status), false};
}

// Every signal that asks a program to end, Ctrl-\ (SIGQUIT) too, removes the new file of a
// write in progress, then ends the process by itself.
TEST_F(ReplacingFileTest, EachEndingSignalRemovesTheNewFileAndEndsTheProcessByItself) {
    const std::string path = dir_.write("out.txt", "earlier");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        const auto write_and_wait = [&](int ready) {
            my::remove_temporary_files_on_signals();
            auto file = my::ReplacingFile::create(path);
            if (!file || !file->write("half of the new") || ::write(ready, "r", 1) != 1) return;
            while (true) ::pause();
        };
        EXPECT_EQ(signal_that_ended(write_and_wait, signal, {}).signal, signal);
        EXPECT_EQ(read_file(path), "earlier");
        EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
    }
}

// Creates, writes and commits or discards new files for `path`, in turn, for ever.
[[noreturn]] void replace_in_turn(const std::string& path) {
    for (bool keep = false;; keep = !keep) {
        auto file = my::ReplacingFile::create(path);
        if (!file) ::_exit(4);
        if (!file->write("new text\n")) ::_exit(5);
        if (keep) {
            if (!file->commit()) ::_exit(6);
        } else {
            file->discard();
        }
    }
}

// A process whose files are created, written and renamed on `writers` threads, the main one
// among them, beside a thread that creates none, as a program's idle workers do: a signal
// may be handled there, on a thread that does not hold it while a file is created or renamed.
// Once its writers run, it writes a byte to `ready`.
[[noreturn]] void replace_on_threads(const fs::path& folder, int writers, int ready) {
    my::remove_temporary_files_on_signals();
    std::thread([] {
        while (true) ::pause();
    }).detach();
    for (int writer = 1; writer < writers; ++writer) {
        std::thread(replace_in_turn, (folder / std::to_string(writer)).string()).detach();
    }
    if (::write(ready, "r", 1) != 1) ::_exit(3);
    replace_in_turn((folder / "0").string());
}

// A signal at any moment, on any thread, leaves none of the new files: each round ends a
// process that replaces files on several threads at a random moment while they run.
TEST_F(ReplacingFileTest, ASignalOnAnyThreadRemovesEveryNewFile) {
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> microseconds(0, 5000);
    for (const int writers : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(writers) + " writing threads");
        for (int writer = 0; writer < writers; ++writer) {
            dir_.write(std::to_string(writer), "earlier");
        }
        constexpr int kRounds = 30;
        // Rounds that left a new file, and rounds that ended otherwise than by the signal (a
        // writer that failed, with its own status).
        int left_files = 0, other_ends = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto replace = [&](int ready) {
                replace_on_threads(dir_.path(), writers, ready);
            };
            const std::chrono::microseconds delay(microseconds(random));
            if (signal_that_ended(replace, SIGTERM, delay).signal != SIGTERM) ++other_ends;
            if (varnel_testing::entry_count(dir_.path()) != writers) {
                ++left_files;
                for (const std::string& name : names()) {
                    if (name.starts_with('.')) fs::remove(dir_.file(name));
                }
            }
        }
        EXPECT_EQ(other_ends, 0) << "of " << kRounds << " rounds";
        EXPECT_EQ(left_files, 0) << "of " << kRounds << " rounds";
    }
}

// The variables that start the child of the test below afresh: its folder, and the
// descriptor to say it is ready on, as "<descriptor>:<folder>".
constexpr const char* kFailingRenamesChild = "REPLACING_FILE_TEST_FAILING_RENAMES";

// Replaces `path` over and over, each time with a rename that fails: the path became a folder
// that holds a file since the new file was created.
[[noreturn]] void fail_renames(const fs::path& path) {
    while (true) {
        auto file = my::ReplacingFile::create(path.string());
        if (!file) ::_exit(4);
        fs::create_directory(path);
        const int inside = ::creat((path / "inside").c_str(), 0666);
        if (inside < 0) ::_exit(5);
        ::close(inside);
        if (file->commit()) ::_exit(6);
        fs::remove_all(path);
    }
}

// Enough writers that one of them is often within a rename when the signal comes.
constexpr int kWriters = 4;

// Fails renames in `folder` on kWriters threads, the main one among them, beside a thread that
// allocates and frees memory without pause. Once they all run, it writes a byte to `ready`.
[[noreturn]] void fail_renames_beside_an_allocator(const fs::path& folder, int ready) {
    my::remove_temporary_files_on_signals();
    std::thread([] {
        for (std::size_t size = 16;; size = size % 512 + 16) {
            void* volatile block = std::malloc(size);
            std::free(block);
        }
    }).detach();
    for (int writer = 1; writer < kWriters; ++writer) {
        std::thread(fail_renames, folder / std::to_string(writer)).detach();
    }
    if (::write(ready, "r", 1) != 1) ::_exit(3);
    fail_renames(folder / "0");
}

// Runs the child of the test below when the process was started as one, before any test, so
// that the allocator settings it was started with hold from its first allocation on.
[[maybe_unused]] const bool kRanAsChild = [] {
    const char* asked = std::getenv(kFailingRenamesChild);
    if (asked == nullptr) return false;
    const std::string_view text(asked);
    const std::size_t colon = text.find(':');
    fail_renames_beside_an_allocator(fs::path(text.substr(colon + 1)),
                                     std::stoi(std::string(text.substr(0, colon))));
}();

// A signal handled on a thread that it interrupted inside the allocator, which then holds the
// allocator's only arena, waits for the writers' steps under way: none of them may need that
// arena, or the process never ends. A rename that fails builds an error; each round ends, at
// a random moment, a process whose renames all fail, on several threads, started afresh with
// one arena and no per-thread cache, so that every allocation takes the arena's lock.
TEST_F(ReplacingFileTest, ASignalDuringAFailingRenameNeverHangsTheCleanup) {
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> microseconds(2000, 11000);
    constexpr int kRounds = 100;
    int hung = 0, left_files = 0, other_ends = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start_afresh = [&](int ready) {
            ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            const std::string asked = std::to_string(::dup(ready)) + ":" + dir_.path().string();
            ::setenv(kFailingRenamesChild, asked.c_str(), 1);
            ::execl("/proc/self/exe", "replacing_file_test", nullptr);
        };
        const Ending ending = signal_that_ended(start_afresh, SIGTERM,
                                                std::chrono::microseconds(microseconds(random)));
        if (ending.hung) {
            ++hung;
        } else if (ending.signal != SIGTERM) {
            ++other_ends;
        }
        bool left = false;
        for (const std::string& name : names()) {
            left = left || name.starts_with('.');
            fs::remove_all(dir_.file(name));
        }
        if (left) ++left_files;
    }
    EXPECT_EQ(hung, 0) << "of " << kRounds << " rounds";
    EXPECT_EQ(left_files, 0) << "of " << kRounds << " rounds";
    EXPECT_EQ(other_ends, 0) << "of " << kRounds << " rounds";
}

}  // namespace
