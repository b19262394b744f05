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

// The whole content of the file at `path`, byte for byte. The buffer is sized from the size
// the file reports, so a regular file takes one read; special files that report no size and
// files that grow while they are read are read on until their end. Fails with the error
// number of the open or of the read that failed (a folder opens but gives EISDIR).
tl::expected<std::string, int> read_whole_file(const std::string& path);

}  // namespace my
