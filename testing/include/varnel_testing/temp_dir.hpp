// Temporary folders for the test programs, so that every test works on files of its own and
// leaves nothing behind, whatever it did to them.
//
// TempDir(prefix): makes a new, empty, uniquely named folder under the system temporary
//     folder, its name starting with `prefix`; throws std::system_error when it cannot.
//     Destroying it removes the folder and everything in it, after giving the owner full
//     rights on every folder inside again, so a test that took them away still cleans up.
// TempDir::path(): the folder.
// TempDir::file(name): the full path of `name` inside the folder, whether it exists or not.
// TempDir::write(name, text): writes `text` to `name` inside the folder (making the folders on
//     the way, replacing an earlier file) and returns the file's full path.
// copy_into(dir, source): copies the file `source` into `dir` under its own name and returns
//     the copy's full path.
// WorkingDirectory(folder): makes `folder` the working directory; destroying it makes the
//     previous working directory current again.
// WorkingTempDir(prefix): a TempDir that is the working directory while it lives (the previous
//     one is current again before the folder is removed).
// read_file(path): the whole content of the file at `path`, byte for byte; empty when the
//     file cannot be read.
// entry_count(folder): how many entries `folder` holds, hidden ones included: a test that
//     checks a writer left no file of its own beside the one it wrote counts them.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace varnel_testing {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        give_owner_rights_back(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    std::string file(const std::string& name) const { return (path_ / name).string(); }

    std::string write(const std::string& name, const std::string& text) const {
        const std::filesystem::path target = path_ / name;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
        return target.string();
    }

  private:
    // Only folders: removing a file needs rights on its folder alone, and a link may lead to
    // something outside that is not ours to change.
    static void give_owner_rights_back(const std::filesystem::path& folder) {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (std::filesystem::directory_iterator entry(folder, ignored), end; entry != end;
             entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
                give_owner_rights_back(entry->path());
            }
        }
    }

    std::filesystem::path path_;
};

inline std::string copy_into(const TempDir& dir, const std::filesystem::path& source) {
    const std::string copy = dir.file(source.filename().string());
    std::filesystem::copy_file(source, copy);
    return copy;
}

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

  private:
    std::filesystem::path previous_;
};

class WorkingTempDir : public TempDir {
  public:
    explicit WorkingTempDir(const std::string& prefix) : TempDir(prefix), cwd_(path()) {}

  private:
    WorkingDirectory cwd_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::ptrdiff_t entry_count(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
}

}  // namespace varnel_testing
