/*
 * Checks that an input path names an existing, non-empty file, and returns a message as the error
 * otherwise. When the file is missing, its folder's entries are also printed, sorted, to standard
 * output.
 */
#include "engine/file_checks.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/messages.hpp"

namespace engine {

namespace fs = std::filesystem;

tl::expected<void, std::string> check_file_presence(std::string_view path) {
    const fs::path file{std::string(path)};
    std::error_code error;
    const auto status = fs::status(file, error);
    // A folder is rejected first, and unlike the other failures its message is returned without
    // being printed.
    if (fs::is_directory(status)) {
        return tl::unexpected(fmt::format(kFileIsAFolder, path));
    }
    // A status query that failed counts as missing too.
    if (error || !fs::exists(status)) {
        const auto message = fmt::format(kInputNotFound, path);
        fmt::print(stderr, "\n  {}\n\n", message);
        if (file.has_parent_path()) {
            // A listing failure is printed, but the returned error stays the not-found message.
            if (auto listed = list_files_in_folder(file.parent_path().string()); !listed) {
                fmt::print(stderr, "{}\n", listed.error());
            }
        }
        return tl::unexpected(message);
    }
    const auto size = fs::file_size(file, error);
    // A size that cannot be read is not taken as empty, so the check passes.
    if (!error && size == 0) {
        const auto message = fmt::format(kInputEmpty, path);
        fmt::print(stderr, "\n  {}\n\n", message);
        return tl::unexpected(message);
    }
    return {};
}

tl::expected<void, std::string> list_files_in_folder(std::string_view folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it{fs::path(std::string(folder)), error}, end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    // Iteration stops at the first error, and nothing already gathered is printed.
    if (error) return tl::unexpected(fmt::format(kCannotListFolder, folder));
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) fmt::print("{}\n", entry.string());
    return {};
}

}  // namespace engine
