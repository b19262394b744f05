// A stable sort on several threads for a long vector: pieces sorted stably on threads of
// their own, then merged pairwise on several threads, each merge taking the earlier piece's
// item first among equal ones. The order is the one std::stable_sort gives, whatever the
// number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "parallel.hpp"

namespace engine {

// Sorting an item costs about what this many entries of a plain pass cost.
inline constexpr std::size_t kEntriesPerSortedItem = 16;

// How many items of the stable merge of a and b come from a among its first `taken` items:
// a's items go first among equal ones.
template <typename Iterator, typename Less>
std::size_t taken_from_first(Iterator a, std::size_t a_size, Iterator b, std::size_t b_size,
                             std::size_t taken, Less& less) {
    std::size_t low = taken > b_size ? taken - b_size : 0;
    std::size_t high = std::min(taken, a_size);
    while (low < high) {
        const std::size_t from_a = low + (high - low) / 2;
        const std::size_t from_b = taken - from_a;
        // a's next item goes before b's last one taken: more must come from a.
        if (!less(b[static_cast<std::ptrdiff_t>(from_b - 1)],
                  a[static_cast<std::ptrdiff_t>(from_a)])) {
            low = from_a + 1;
        } else {
            high = from_a;
        }
    }
    return low;
}

// Up to this many items are sorted by insertion: std::stable_sort would first ask for a
// buffer, an allocation for every one of many short lists.
inline constexpr std::size_t kItemsSortedByInsertion = 16;

// Sorts a few items stably in place: an item moves only past items greater than itself.
template <typename T, typename Less>
void insertion_sort(std::vector<T>& items, Less& less) {
    for (std::size_t k = 1; k < items.size(); ++k) {
        T item = std::move(items[k]);
        std::size_t place = k;
        for (; place > 0 && less(item, items[place - 1]); --place) {
            items[place] = std::move(items[place - 1]);
        }
        items[place] = std::move(item);
    }
}

// Sorts `items` stably by `less`. T must be default-constructible (the merges need a second
// vector of the same size).
template <typename T, typename Less>
void parallel_stable_sort(std::vector<T>& items, Less less) {
    if (items.size() <= kItemsSortedByInsertion) {
        insertion_sort(items, less);
        return;
    }
    const auto threads = static_cast<std::size_t>(
        threads_for(kEntriesPerSortedItem * items.size(), kEntriesPerThread, Sharing::independent));
    if (threads == 1) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    // Where each sorted run starts, and the end.
    std::vector<std::size_t> bounds(threads + 1);
    for (std::size_t k = 0; k <= threads; ++k) bounds[k] = items.size() * k / threads;
    run_jobs(threads, [&](std::size_t k) {
        const auto begin = items.begin() + static_cast<std::ptrdiff_t>(bounds[k]);
        const auto end = items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]);
        std::stable_sort(begin, end, less);
    });
    std::vector<T> other(items.size());
    std::vector<T>* from = &items;
    std::vector<T>* to = &other;
    while (bounds.size() > 2) {
        const std::size_t runs = bounds.size() - 1;
        // Runs merged two by two, a last run without a partner copied as it is; each merge
        // cut into parts at the same places of its output, so that every round keeps every
        // thread busy.
        const std::size_t pairs = (runs + 1) / 2;
        const std::size_t parts = (threads + pairs - 1) / pairs;
        run_jobs(pairs * parts, [&](std::size_t job) {
            const std::size_t pair = job / parts;
            const std::size_t part = job % parts;
            const std::size_t first = bounds[2 * pair];
            const std::size_t middle = bounds[std::min(2 * pair + 1, runs)];
            const std::size_t last = bounds[std::min(2 * pair + 2, runs)];
            const auto a = from->begin() + static_cast<std::ptrdiff_t>(first);
            const auto b = from->begin() + static_cast<std::ptrdiff_t>(middle);
            const std::size_t a_size = middle - first;
            const std::size_t b_size = last - middle;
            const std::size_t start = (a_size + b_size) * part / parts;
            const std::size_t end = (a_size + b_size) * (part + 1) / parts;
            const std::size_t a_start = taken_from_first(a, a_size, b, b_size, start, less);
            const std::size_t a_end = taken_from_first(a, a_size, b, b_size, end, less);
            const auto at = [](auto iterator, std::size_t k) {
                return iterator + static_cast<std::ptrdiff_t>(k);
            };
            std::merge(at(a, a_start), at(a, a_end), at(b, start - a_start), at(b, end - a_end),
                       at(to->begin(), first + start), less);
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
