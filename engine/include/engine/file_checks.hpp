// The check a table file passes before it is read: a folder, a missing file and an empty file
// are turned into message texts that the window shows, so the run stops without ending the
// program.
#pragma once

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace engine {

// Fails with "Expected a file but found a directory: '{}'. Did you forget the .dat
// extension?" for a folder; with "[I/O ERROR] File: '{}' not found" for a missing file,
// after that line on standard error and the entries of its folder (when the path names
// one) on standard output; with "[INPUT ERROR] File: '{}' is empty" for a file of 0 bytes,
// after that line on standard error.
tl::expected<void, std::string> check_file_presence(std::string_view path);

// Writes the path of every entry of `folder`, one per line, on standard output, sorted by
// name so that the listing reads the same on every machine. Fails with
// "Can't list files in folder: {}" when the folder cannot be read.
tl::expected<void, std::string> list_files_in_folder(std::string_view folder);

}  // namespace engine
