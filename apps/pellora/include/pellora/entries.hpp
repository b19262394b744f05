// Saved picks and the entries file that hands them to the solver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pellora {

// One saved pick: the names at the corners (top, bottom left, bottom right) by index, and
// their reduced weights in the same order.
struct SavedEntry {
    std::size_t a;
    std::size_t b;
    std::size_t c;
    std::uint32_t wa;
    std::uint32_t wb;
    std::uint32_t wc;
    bool operator==(const SavedEntry&) const = default;
};

// "{}:{}:{} = {}:{}:{} ;" with the three names and the three weights.
std::string entry_line(const std::vector<std::string>& names, const SavedEntry& entry);

// One entry line per entry, each followed by a line feed; a lone line feed for none.
std::string saved_entries_text(const std::vector<std::string>& names,
                               const std::vector<SavedEntry>& entries);

// The entries file: the header "name = Vazude." with all names joined by commas, a line
// feed, then the saved-entries text.
std::string entries_file_text(const std::vector<std::string>& names,
                              const std::vector<SavedEntry>& entries);

}  // namespace pellora
