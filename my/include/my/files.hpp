// Whole-file reading and the system's errors, shared by every reader and writer of the
// system that works on files: the flow reader, the configuration reader, the table readers,
// the sinks and the graph data file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace my {

// The system's description of an error number followed by the number, as the file readers
// and writers report it: "No space left on device (os error 28)".
std::string os_error_text(int error_number);

// A failed system call on a file or folder, carried as a value up to the program that shows
// it, which chooses the form: text(), message(), or the command-line program's debug form.
// `code` is the system's error number, or 0 for a path that names neither a regular file nor
// a folder (a FIFO, a device, a socket): such a file can block a reader or writer forever or
// never end, so the readers and writers refuse it. `path` is the file or folder the error
// concerns; empty when it concerns none by name (standard output).
struct SystemError {
    int code = 0;
    std::string path;

    // The system's description of the code ("Permission denied"), or "Not a regular file".
    std::string description() const;
    // As os_error_text ("Permission denied (os error 13)"), or "Not a regular file".
    std::string text() const;
    // text() after the path and ": " ("out/a.results: Permission denied (os error 13)"), or
    // text() alone without a path.
    std::string message() const;
    bool operator==(const SystemError&) const = default;
};

// A regular file open for reading, closed when the object goes. Opened without blocking, so
// a FIFO without a writer is refused at once instead of stalling; a path that names no regular
// file is refused unread (a folder opens but gives EISDIR, anything else gives code 0).
class ReadableFile {
  public:
    static tl::expected<ReadableFile, SystemError> open(const std::string& path);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&&) = delete;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    // The size the file reported when opened: 0 for a file that reports none (those under
    // /proc), which may hold bytes all the same.
    std::size_t reported_size() const { return reported_size_; }

    // Reads the `count` bytes at `offset` into `buffer`, or those up to the end of the file;
    // the number read. Reads at different offsets may run on different threads at once.
    tl::expected<std::size_t, SystemError> read_at(std::size_t offset, char* buffer,
                                                   std::size_t count) const;

    // Reads the file on from `filled`, the bytes before it being in `text` already, to its end:
    // `text` grows as needed and is cut to the file's end. `Text` is a vector or string of char.
    template <typename Text>
    tl::expected<void, SystemError> read_rest(Text& text, std::size_t filled) const {
        while (true) {
            if (filled == text.size()) text.resize(std::max<std::size_t>(2 * text.size(), 4096));
            const auto got = read_at(filled, text.data() + filled, text.size() - filled);
            if (!got) return tl::unexpected(got.error());
            filled += *got;
            if (filled < text.size()) break;
        }
        text.resize(filled);
        return {};
    }

  private:
    ReadableFile(int descriptor, std::size_t reported_size, std::string path)
        : descriptor_(descriptor), reported_size_(reported_size), path_(std::move(path)) {}

    int descriptor_;
    std::size_t reported_size_;
    std::string path_;
};

// The whole content of the regular file at `path`, byte for byte. The file is opened without
// blocking, so a FIFO without a writer is refused at once instead of stalling. The buffer is
// sized from the size the file reports, so a regular file takes one read; files that report
// no size (those under /proc) and files that grow while they are read are read on until their
// end. An error names `path`: the open or read that failed (a folder opens but gives EISDIR),
// or code 0 for a path that is no regular file, refused unread.
tl::expected<std::string, SystemError> read_whole_file(const std::string& path);

}  // namespace my
