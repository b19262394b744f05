// Output files that replace the file at their path whole or not at all. The text goes to a
// new file beside the old one, which is renamed over the old one only once everything is
// written and closed; until then, and after any failure, the path keeps its earlier file
// untouched. A reader of the path, and a second run writing it at the same time, therefore
// always see one complete version: the earlier file or one run's whole output.
//
// The data is not synced to the disk before the rename: the promise is about failed writes
// and concurrent runs, not about a machine that loses power.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "my/files.hpp"

namespace my {

class ReplacingFile {
  public:
    // Opens a new file beside `path` (in the folder of the file a symbolic link at `path`
    // names, so the link stays) with the permission bits of the file it will replace, or
    // 0666 less the file-creation mask for a new one. `path` itself is not opened: an existing
    // `path` that is a folder fails with EISDIR and one that is no regular file (a FIFO, a
    // device, a socket) with code 0, at once and without blocking; a file the process may not
    // write fails as opening it would. Every error names `path`.
    static tl::expected<ReplacingFile, SystemError> create(const std::string& path);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~ReplacingFile();

    // The descriptor to write the new file through; -1 once committed or discarded.
    int fd() const { return fd_; }
    // The path the file replaces, as create() was given it.
    const std::string& path() const { return path_; }

    // Writes all of `data` to the new file (as write_all in output.hpp); the error names
    // `path`.
    tl::expected<void, SystemError> write(std::string_view data);

    // Closes the new file and renames it over `path`. When closing or renaming fails, the
    // new file is removed, `path` keeps its earlier file, and the error names `path`.
    tl::expected<void, SystemError> commit();

    // Closes and removes the new file; `path` keeps its earlier file.
    void discard();

    // The end of a writer that keeps the first failure of its writes in `first_error`:
    // commit() when there is none, and `first_error` takes commit()'s failure; otherwise
    // discard().
    void finish(std::optional<SystemError>& first_error);

  private:
    ReplacingFile(int fd, std::string path, std::string temporary, std::string target);

    int fd_ = -1;
    std::string path_;
    std::string temporary_;
    // The file that `path_` names, links followed.
    std::string target_;
};

}  // namespace my
