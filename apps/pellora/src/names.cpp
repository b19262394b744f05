/*
 * Reads the list of names from a file resolved against base_dir and splits it into names. It
 * rejects an unreadable file, text that is not UTF-8, fewer than three names, or more names than
 * triplet_count accepts, each with a formatted message.
 */
#include "pellora/names.hpp"

#include <fmt/format.h>

#include "my/files.hpp"
#include "my/strings.hpp"
#include "pellora/config.hpp"
#include "pellora/messages.hpp"
#include "pellora/triplets.hpp"

namespace pellora {

std::vector<std::string> tokenise_names(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        // Commas and newlines both separate names, and pieces left empty after trimming are
        // dropped. Example: "a, ,b\nc," gives a, b, c. On the last piece end is npos, and substr
        // clamps the count, so the piece runs to the end of the text.
        const std::size_t end = text.find_first_of(",\n", start);
        const auto name = my::trim(text.substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

tl::expected<std::vector<std::string>, std::string> read_names(
    const std::filesystem::path& base_dir, const std::string& names_file) {
    const auto path = resolve_path(base_dir, names_file);
    const auto fail = [&](const std::string& why) {
        return tl::unexpected(fmt::format(kCannotReadNames, path.string(), why));
    };
    const auto text = my::read_whole_file(path.string());
    if (!text) return fail(text.error().text());
    if (!my::is_valid_utf8(*text)) return fail(std::string(kNamesNotUtf8));
    auto names = tokenise_names(*text);
    if (names.size() < 3) {
        return tl::unexpected(fmt::format(kTooFewNames, names_file));
    }
    if (!triplet_count(names.size())) {
        return tl::unexpected(fmt::format(kTooManyNames, names_file));
    }
    return names;
}

}  // namespace pellora
