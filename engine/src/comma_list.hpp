// Comma-separated lists as the flow reader meets them: node names and flows, read in place
// without cutting the list into texts of their own, and a long list shared out over threads
// in runs of whole pieces, each job writing only its own slice of a result allocated
// beforehand, so that no job waits for another.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "parallel.hpp"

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

// Cuts a comma-separated list into runs of whole pieces, one per job, and calls
// work(run, position of its first piece in the list) for each, in parallel, after
// prepare(number of pieces in the list).
template <typename Prepare, typename Work>
void for_each_run(std::string_view list, Prepare&& prepare, Work&& work) {
    const std::size_t jobs = jobs_for(list.size());
    std::vector<std::string_view> runs;
    std::size_t start = 0;
    for (std::size_t job = 1; job < jobs; ++job) {
        const std::size_t comma = list.find(',', std::max(start, job * list.size() / jobs));
        if (comma == std::string_view::npos) break;
        runs.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    runs.push_back(list.substr(start));
    // Each run's pieces are counted by its own job: a long list takes a while to scan.
    std::vector<std::size_t> firsts(runs.size());
    run_jobs(runs.size(), [&](std::size_t r) { firsts[r] = count_pieces(runs[r]); });
    std::size_t count = 0;
    for (std::size_t& first : firsts) count += std::exchange(first, count);
    prepare(count);
    run_jobs(runs.size(), [&](std::size_t r) { work(runs[r], firsts[r]); });
}

}  // namespace engine
