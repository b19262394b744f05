/*
 * Formats each saved entry as "a:b:c = wa:wb:wc ;" with the triplet's names, and the entries file
 * text as a name line listing every name joined by commas, followed by those lines.
 */
#include "pellora/entries.hpp"

#include <fmt/format.h>

namespace pellora {

std::string entry_line(const std::vector<std::string>& names, const SavedEntry& entry) {
    return fmt::format("{}:{}:{} = {}:{}:{} ;", names.at(entry.a), names.at(entry.b),
                       names.at(entry.c), entry.wa, entry.wb, entry.wc);
}

std::string saved_entries_text(const std::vector<std::string>& names,
                               const std::vector<SavedEntry>& entries) {
    std::string text;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        // Lines are separated by line breaks and the text always ends with one, so no entries
        // gives a text that is a single line break.
        if (at > 0) text += '\n';
        text += entry_line(names, entries[at]);
    }
    text += '\n';
    return text;
}

std::string entries_file_text(const std::vector<std::string>& names,
                              const std::vector<SavedEntry>& entries) {
    return fmt::format("name = Vazude.{}\n{}", fmt::join(names, ","),
                       saved_entries_text(names, entries));
}

}  // namespace pellora
