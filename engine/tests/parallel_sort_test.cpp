/*
 * Checks that parallel_stable_sort, on 1, 2, 3 or 8 pinned threads, gives exactly
 * std::stable_sort's order, equal keys included. Each item carries its original place, so a change
 * in the order of ties shows in the comparison.
 */
#include "parallel_sort.hpp"

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_testing/pinned_threads.hpp"
#include "parallel.hpp"

namespace {

// Keys with many ties, each item tagged with its place: the order of equal keys shows
// whether the sort kept them as they came.
std::vector<std::pair<int, std::size_t>> tagged_keys(std::size_t count, int distinct) {
    // A fixed seed makes every call return the same items, so the sorted copy and the expected
    // copy start equal.
    std::mt19937 random(25);
    std::uniform_int_distribution<int> key(0, distinct - 1);
    std::vector<std::pair<int, std::size_t>> items;
    for (std::size_t i = 0; i < count; ++i) items.emplace_back(key(random), i);
    return items;
}

TEST(ParallelStableSort, SameOrderAsTheStableSortOnAnyNumberOfThreads) {
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The sizes cover empty and single-item input, both sides of 16, and a large odd count. One
    // key makes every item a tie.
    for (const std::size_t count : {0, 1, 2, 7, 16, 17, 1000, 100'003}) {
        for (const int distinct : {1, 3, 1'000'000}) {
            auto expected = tagged_keys(count, distinct);
            std::stable_sort(expected.begin(), expected.end(), by_key);
            for (const int threads : {1, 2, 3, 8}) {
                const engine::PinnedThreads pinned(threads);
                auto items = tagged_keys(count, distinct);
                engine::parallel_stable_sort(items, by_key);
                EXPECT_EQ(items, expected)
                    << count << " items, " << distinct << " keys, " << threads << " threads";
            }
        }
    }
}

}  // namespace
