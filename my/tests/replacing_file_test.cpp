#include "my/replacing_file.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "replacing_file_fixture.hpp"
#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace replacing_file_testing;
using varnel_testing::read_file;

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

// Where the new file could not take the old one's place whole, the old file is written in
// place: in a folder that may not be written, and for a file whose owner the writer cannot
// give. A folder and a file that both refuse are named in the error as the one that refused.
TEST_F(ReplacingFileTest, WhereRenamingWouldLoseSomethingTheFileIsWrittenInPlace) {
    open_to_every_user();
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
    const std::string shared = shared_folder();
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

}  // namespace
