// What the tests of replaced files share: a folder of their own with a look at its names,
// writes through a ReplacingFile, and a writer without root's rights.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "my/buffered_writer.hpp"
#include "my/output.hpp"
#include "my/replacing_file.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace replacing_file_testing {

namespace fs = std::filesystem;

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
    // Lets every user into the test's folder, as a writer without root's rights must be.
    void open_to_every_user() const {
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }
    // A folder "shared" in the test's folder that every user may write; its path.
    std::string shared_folder() const {
        const std::string shared = dir_.file("shared");
        fs::create_directory(shared);
        EXPECT_EQ(::chmod(shared.c_str(), 0777), 0);
        return shared;
    }
    static mode_t mode_of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    varnel_testing::TempDir dir_{"replacing_file_test_"};
};

// The user and group that as_unprivileged() runs as when the tests run as root.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// What `body` returns when run by a user without root's rights: nobody, in a child process,
// when the tests run as root (root writes every folder); the tester otherwise.
inline std::string as_unprivileged(const std::function<std::string()>& body) {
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
inline std::string write_through(const std::string& path, const std::string& text) {
    auto file = my::BufferedWriter::create(path);
    if (!file) return file.error().message();
    file->write(text);
    if (auto closed = file->close(); !closed) return closed.error().message();
    return "written";
}

}  // namespace replacing_file_testing
