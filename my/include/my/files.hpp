// Whole-file reading and the system's error texts, shared by every reader and writer of the
// system that works on files: the flow reader, the configuration reader, the table readers,
// the sinks and the graph data file.
#pragma once

#include <string>

#include <tl/expected.hpp>

namespace my {

// The system's description of an error number followed by the number, as the file readers
// and writers report it: "No space left on device (os error 28)".
std::string os_error_text(int error_number);

// Why read_whole_file read nothing: the system's error number of the open or the read that
// failed (a folder opens but gives EISDIR), or 0 for a path that names neither a regular file
// nor a folder (a FIFO, a device, a socket). Such a file can block its reader forever or never
// end, so it is refused unread.
struct ReadError {
    int number;

    // The system's description of the number ("Permission denied"), or "Not a regular file".
    std::string description() const;
    // As os_error_text ("Permission denied (os error 13)"), or "Not a regular file".
    std::string text() const;
    bool operator==(const ReadError&) const = default;
};

// The whole content of the regular file at `path`, byte for byte. The file is opened without
// blocking, so a FIFO without a writer is refused at once instead of stalling. The buffer is
// sized from the size the file reports, so a regular file takes one read; files that report
// no size (those under /proc) and files that grow while they are read are read on until their
// end.
tl::expected<std::string, ReadError> read_whole_file(const std::string& path);

}  // namespace my
