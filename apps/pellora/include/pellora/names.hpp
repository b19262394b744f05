// The names file: the names whose triplets are judged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace pellora {

// The names of a names file's text: pieces between commas and line feeds, trimmed of
// Unicode white space, empty pieces dropped, duplicates kept, in file order.
std::vector<std::string> tokenise_names(std::string_view text);

// Reads and tokenises the names file `names_file` (as configured) resolved against
// `base_dir`. Fails with "Cannot read names file '{}': {}" (the resolved path and the
// operating system's description, or that the text is not valid UTF-8) and with
// "Need at least 3 names in '{}'." and "Too many names in '{}': their triplets cannot be
// counted." (the configured text).
tl::expected<std::vector<std::string>, std::string> read_names(
    const std::filesystem::path& base_dir, const std::string& names_file);

}  // namespace pellora
