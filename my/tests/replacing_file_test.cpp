#include "my/replacing_file.hpp"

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
    const std::set<std::string> before = names();

    struct Case {
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {fifo, "Not a regular file"},
        {socket_path, "Not a regular file"},
        {dir_.file("device_link"), "Not a regular file"},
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
}

TEST_F(ReplacingFileTest, ANewFileTakesTheCreationMaskAReplacedOneKeepsItsMode) {
    const mode_t previous = ::umask(027);
    struct Case {
        const char* name;
        mode_t earlier;  // 0 for no earlier file
        mode_t expected;
    };
    const std::vector<Case> cases = {
        {"new.txt", 0, 0640},
        {"private.txt", 0600, 0600},
        {"script.sh", 0755, 0755},
        {"shared.txt", 0666, 0666},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.file(c.name);
        if (c.earlier != 0) {
            dir_.write(c.name, "earlier");
            ASSERT_EQ(::chmod(path.c_str(), c.earlier), 0);
        }
        auto file = my::ReplacingFile::create(path);
        ASSERT_TRUE(file) << file.error().message();
        ASSERT_TRUE(file->commit());
        EXPECT_EQ(mode_of(path), c.expected) << c.name;
    }
    ::umask(previous);
}

TEST_F(ReplacingFileTest, ALinkStaysAndItsFileIsReplaced) {
    const std::string real = dir_.write("kept/real.txt", "earlier");
    const std::string link = dir_.file("link.txt");
    fs::create_symlink(real, link);
    auto file = my::ReplacingFile::create(link);
    ASSERT_TRUE(file) << file.error().message();
    write(*file, "new");
    ASSERT_TRUE(file->commit());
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

}  // namespace
