// A stable sort on several threads for a long vector: pieces sorted stably on threads of
// their own, then merged pairwise, each merge taking the earlier piece's item first among
// equal ones. The order is the one std::stable_sort gives, whatever the number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "parallel.hpp"

namespace engine {

// Sorting an item costs about what this many entries of a plain pass cost.
inline constexpr std::size_t kEntriesPerSortedItem = 16;

// Sorts `items` stably by `less`. T must be default-constructible (the merges need a second
// vector of the same size).
template <typename T, typename Less>
void parallel_stable_sort(std::vector<T>& items, Less less) {
    const auto pieces = static_cast<std::size_t>(
        threads_for(kEntriesPerSortedItem * items.size(), kEntriesPerThread, Sharing::independent));
    if (pieces == 1 || items.size() < 2) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    // Where each sorted run starts, and the end.
    std::vector<std::size_t> bounds(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k) bounds[k] = items.size() * k / pieces;
    run_jobs(pieces, [&](std::size_t k) {
        const auto begin = items.begin() + static_cast<std::ptrdiff_t>(bounds[k]);
        const auto end = items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]);
        std::stable_sort(begin, end, less);
    });
    std::vector<T> other(items.size());
    std::vector<T>* from = &items;
    std::vector<T>* to = &other;
    while (bounds.size() > 2) {
        const std::size_t runs = bounds.size() - 1;
        // A last run without a partner is copied as it is.
        run_jobs((runs + 1) / 2, [&](std::size_t pair) {
            const auto at = [&](std::size_t bound) {
                return static_cast<std::ptrdiff_t>(bounds[std::min(bound, runs)]);
            };
            const auto source = from->begin();
            std::merge(source + at(2 * pair), source + at(2 * pair + 1), source + at(2 * pair + 1),
                       source + at(2 * pair + 2), to->begin() + at(2 * pair), less);
        });
        std::vector<std::size_t> merged;
        for (std::size_t k = 0; k < bounds.size(); k += 2) merged.push_back(bounds[k]);
        if (merged.back() != items.size()) merged.push_back(items.size());
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != &items) items.swap(other);
}

}  // namespace engine
