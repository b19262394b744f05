// Comma-separated lists as the flow reader meets them: node names and flows, read in place
// without cutting the list into texts of their own.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Calls `visit(piece)` for every piece of `text` cut at ","; empty pieces included. Stops at
// the first piece for which `visit` returns false.
template <typename Visit>
void for_each_piece(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(',', start);
        if (!visit(text.substr(start, end == std::string_view::npos ? text.npos : end - start)) ||
            end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

// The piece at `position` (counted from 0) of a list known to hold it.
inline std::string_view piece_at(std::string_view text, std::size_t position) {
    std::string_view found;
    std::size_t k = 0;
    for_each_piece(text, [&](std::string_view piece) {
        found = piece;
        return k++ < position;
    });
    return found;
}

// The number of pieces: one more than the commas.
inline std::size_t count_pieces(std::string_view text) {
    std::size_t count = 1;
    for (const char c : text) count += c == ',';
    return count;
}
}  // namespace engine
