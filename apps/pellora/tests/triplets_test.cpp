/*
 * Tests how triplets of names are numbered and shuffled. triplet_count gives C(n, 3), or nullopt
 * once that overflows size_t. triplet_at turns an index into the combination at that place in
 * lexicographic order. IndexShuffle maps 0..size-1 onto itself under random keys.
 * shuffled_triplets joins these into a random order of every triplet, read by position through
 * at(). The global operator new is replaced to count requested bytes, so that the last test can
 * show that ordering about 1.7·10^14 triplets asks for no memory.
 */
#include "pellora/triplets.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <set>
#include <vector>

// Counts the bytes the program asks for, to show that a shuffled order of billions of triplets
// takes no memory of its own.
namespace {
// Atomic because operator new may be called from any thread of the test binary.
std::atomic<std::size_t> allocated_bytes{0};
}  // namespace

// Replacing the global new counts every allocation in the binary, including gtest's own, so tests
// measure differences around the code under test. On failure it throws bad_alloc as operator new
// must.
void* operator new(std::size_t size) {
    allocated_bytes += size;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}
// Both plain and sized delete release memory with free, matching the malloc above.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace pellora {
namespace {

// All triplets of `names` names in lexicographic order, by three nested loops.
std::vector<Triplet> enumerated(std::size_t names) {
    // The i < j < k loops give each triplet in ascending order, which serves as the reference
    // order for triplet_at.
    std::vector<Triplet> triplets;
    for (std::size_t i = 0; i < names; ++i) {
        for (std::size_t j = i + 1; j < names; ++j) {
            for (std::size_t k = j + 1; k < names; ++k) triplets.push_back({i, j, k});
        }
    }
    return triplets;
}

TEST(TripletCount, IsTheBinomialCoefficientWhileItFitsAMachineWord) {
    struct Case {
        std::size_t names;
        std::optional<std::size_t> count;
    };
    // Since C(n, 3) grows with n, 4801280 is the largest count of names whose triplets fit in 64
    // bits, and one more gives nullopt.
    const Case cases[] = {
        {0, 0},
        {2, 0},
        {3, 1},
        {4, 4},
        {10, 120},
        {2000, 1331334000},
        {4801280, 18446738006366306560u},
        {4801281, std::nullopt},
        {std::size_t(-1), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(triplet_count(c.names), c.count) << c.names;
}

TEST(TripletAt, IsTheCombinationOfThatNumberInLexicographicOrder) {
    // Small counts are checked index by index against full enumeration.
    for (std::size_t names = 3; names <= 14; ++names) {
        const auto all = enumerated(names);
        ASSERT_EQ(triplet_count(names), all.size());
        for (std::size_t index = 0; index < all.size(); ++index) {
            EXPECT_EQ(triplet_at(names, index), all[index]) << names << " names, " << index;
        }
    }
    // Far past what can be enumerated: the first triplet, the first one without name 0
    // (after the (n-1)(n-2)/2 triplets that hold it) and the last one.
    struct Case {
        std::size_t names;
        std::size_t index;
        Triplet triplet;
    };
    // The triplets that hold name 0 pair it with two of the other 1999 names: 1999·1998/2 =
    // 1997001, so that index is {1, 2, 3}.
    const Case cases[] = {
        {2000, 0, {0, 1, 2}},
        {2000, 1997001, {1, 2, 3}},
        {2000, 1331334000 - 1, {1997, 1998, 1999}},
        {4801280, 0, {0, 1, 2}},
        {4801280, 18446738006366306560u - 1, {4801277, 4801278, 4801279}},
    };
    for (const auto& c : cases) EXPECT_EQ(triplet_at(c.names, c.index), c.triplet) << c.index;
}

TEST(IndexShuffle, MapsTheRangeOntoItself) {
    std::mt19937_64 generator(std::random_device{}());
    // Sizes include 1, primes and powers of two with their neighbours. No value repeats and every
    // value is below size, so each position maps to a distinct value.
    for (const std::uint64_t size : {1, 2, 3, 4, 5, 7, 16, 17, 120, 1000, 4096, 4097, 100003}) {
        IndexShuffle::Keys keys;
        for (auto& key : keys) key = generator();
        const IndexShuffle shuffle(size, keys);
        std::vector<bool> seen(size, false);
        for (std::uint64_t position = 0; position < size; ++position) {
            const std::uint64_t value = shuffle(position);
            ASSERT_LT(value, size) << size;
            ASSERT_FALSE(seen[value]) << size << ": " << value << " twice";
            seen[value] = true;
        }
    }
}

TEST(ShuffledTriplets, EveryTripletOnceInIncreasingOrder) {
    // With 0 or 2 names there are no triplets, and at() past the end throws out_of_range even
    // then.
    for (const std::size_t names : {0, 2, 3, 4, 10, 40}) {
        const auto triplets = shuffled_triplets(names);
        const auto all = enumerated(names);
        ASSERT_EQ(triplets.size(), all.size()) << names;
        std::set<Triplet> distinct;
        for (std::size_t position = 0; position < triplets.size(); ++position) {
            distinct.insert(triplets.at(position));
        }
        EXPECT_EQ(distinct, std::set<Triplet>(all.begin(), all.end())) << names;
        EXPECT_THROW(triplets.at(triplets.size()), std::out_of_range);
    }
}

TEST(ShuffledTriplets, EveryTripletComesFirstAndOrdersDiffer) {
    // A shuffle that kept one triplet first, or one order, would fail this.
    std::set<Triplet> first;
    // Four names give four triplets. If the first were uniformly random, missing one of them in
    // 200 rounds would have odds near 4·(3/4)^200, about 4·10^-25.
    for (int round = 0; round < 200; ++round) first.insert(shuffled_triplets(4).at(0));
    EXPECT_EQ(first.size(), 4u);

    std::vector<Triplet> one;
    std::vector<Triplet> other;
    const auto a = shuffled_triplets(10);
    const auto b = shuffled_triplets(10);
    for (std::size_t position = 0; position < a.size(); ++position) {
        one.push_back(a.at(position));
        other.push_back(b.at(position));
    }
    EXPECT_NE(one, other);
}

TEST(ShuffledTriplets, ManyNamesTakeNoMemory) {
    shuffled_triplets(3);  // the generator's first seeding is not the order's own
    // The counter is read only after the warm-up call above.
    const std::size_t before = allocated_bytes;
    const auto triplets = shuffled_triplets(100000);
    // C(100000, 3) = 100000·99999·99998/6 = 166661666700000.
    EXPECT_EQ(triplets.size(), 166661666700000u);
    const std::size_t after = allocated_bytes;
    for (const std::size_t position : {std::size_t{0}, triplets.size() / 2, triplets.size() - 1}) {
        const Triplet t = triplets.at(position);
        EXPECT_LT(t[0], t[1]);
        EXPECT_LT(t[1], t[2]);
        EXPECT_LT(t[2], 100000u);
    }
    EXPECT_EQ(after - before, 0u);
    // Reading triplets by position also asks for no memory.
    EXPECT_EQ(allocated_bytes - after, 0u);
}

}  // namespace
}  // namespace pellora
