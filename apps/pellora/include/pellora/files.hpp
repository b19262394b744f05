// Whole-file reads and writes with the operating system's own error descriptions, which the
// picker's messages quote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace pellora {

// The bytes of the file at `path`, or the operating system's description of why it cannot
// be read (a directory gives "Is a directory").
tl::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Creates or truncates the file at `path` and writes `content`; no folder is created. Fails
// with the operating system's description.
tl::expected<void, std::string> write_file(const std::filesystem::path& path,
                                           std::string_view content);

}  // namespace pellora
