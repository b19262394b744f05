// Output files that replace the file at their path whole or not at all. The text goes to a
// new file beside the old one, which is renamed over the old one only once everything is
// written and closed; until then, and after any failure, the path keeps its earlier file
// untouched. A reader of the path, and a second run writing it at the same time, therefore
// always see one complete version: the earlier file or one run's whole output.
//
// A new file can take the old one's place whole only where the folder may be written, the
// old file has no other name (a hard link) and the new one can be given the old one's owner,
// group, every mode bit (setuid, setgid and sticky too) and every extended attribute, its
// access ACL among them. Where it cannot, the old file is written in place instead
// (truncated, then written), which keeps its links, owner, mode, ACL and attributes but not
// the promise above: a failed write leaves it cut short, and the failure is reported all the
// same. In place, though, a process without root's rights that writes the file makes the
// system clear setuid, and setgid with group execution, and any write clears the file's
// capabilities. Attributes that the process cannot see are not given to a new file: those
// of the trusted namespace, which only root sees.
//
// The new file bears a hidden name beside the path: "." + the file name + "." + eight random
// letters and digits. A signal that ends the process removes it once the program has called
// remove_temporary_files_on_signals, within the limit that signal_cleanup.hpp states (64
// new files at once, at paths shorter than PATH_MAX); any other end leaves it behind.
//
// The data is not synced to the disk before the rename: the promise is about failed writes
// and concurrent runs, not about a machine that loses power.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "my/file_permissions.hpp"
#include "my/files.hpp"

namespace my {

class ReplacingFile {
  public:
    // Opens a new file beside the file at `path`, with the owner, group, mode and extended
    // attributes of the file it will replace, or 0666 less the file-creation mask for a new
    // one. A symbolic link at `path` is followed, relative and chained links too, even to a
    // file that does not exist yet: the file it names is written and the link stays. Where the
    // new file could not take the old one's place whole (see above), the old file is opened
    // and truncated instead. A folder or anything else that is no regular file at `path` is
    // not opened: a folder fails with EISDIR and a FIFO, a device or a socket with code 0, at
    // once and without blocking; so does a loop of links (ELOOP). A file the process may not
    // write fails as opening it would. Errors name `path`, except that a new file the folder
    // refuses (EACCES, EPERM, EROFS) names the folder.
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

    // Gives the new file the old one's mode and attributes again (which its writes may have
    // cut) and checks them, closes it and renames it over `path`. When one of these fails, the
    // new file is removed, `path` keeps its earlier file, and the error names `path`. A file
    // written in place is closed; a failed close is its error.
    tl::expected<void, SystemError> commit();

    // Closes and removes the new file; `path` keeps its earlier file. A file written in place
    // is closed and keeps what was written to it.
    void discard();

    // The end of a writer that keeps the first failure of its writes in `first_error`:
    // commit() when there is none, and `first_error` takes commit()'s failure; otherwise
    // discard().
    void finish(std::optional<SystemError>& first_error);

  private:
    ReplacingFile(int fd, std::string path, std::string temporary, std::string target,
                  int registered);

    int fd_ = -1;
    std::string path_;
    // The new file's name; empty for a file written in place.
    std::string temporary_;
    // The file that `path_` names, links followed.
    std::string target_;
    // The new file's slot among those a signal removes (signal_cleanup.hpp), or -1.
    int registered_ = -1;
    // The permissions of the file the new one replaces, given again after the writes; none for
    // a file new at its path or written in place.
    std::optional<FilePermissions> permissions_;
};

}  // namespace my
