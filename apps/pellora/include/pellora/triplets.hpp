// The triplets of the names and the shuffled order in which they are judged.
//
// The order is produced one position at a time rather than stored: the list of all triplets
// grows with the cube of the names (a few thousand names make billions), so a shuffled list
// would not fit in memory. A keyed random permutation of the triplet numbers stands in for
// the shuffled list; looking up a position costs a few hashes and no memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pellora {

// Indices (i, j, k) into the names with i < j < k: top corner, bottom-left, bottom-right.
using Triplet = std::array<std::size_t, 3>;

// The number of triplets of `names` names, n(n-1)(n-2)/6 (0 below 3 names), or nothing when
// it does not fit a machine word.
std::optional<std::size_t> triplet_count(std::size_t names);

// The triplet numbered `index` (from 0) in the lexicographic order of all triplets of `names`
// names: (0, 1, 2), (0, 1, 3), ..., (n-3, n-2, n-1). `index` must be below triplet_count.
Triplet triplet_at(std::size_t names, std::size_t index);

// A permutation of the numbers 0 to size-1 chosen by its keys: a balanced Feistel network
// over the smallest power of four that holds `size`, walked again from any number it yields
// beyond the range (cycle walking) until one falls inside.
class IndexShuffle {
  public:
    static constexpr std::size_t kRounds = 8;
    using Keys = std::array<std::uint64_t, kRounds>;

    IndexShuffle(std::uint64_t size, const Keys& keys);

    // The number at `position` (below size) of the permuted range.
    std::uint64_t operator()(std::uint64_t position) const;

  private:
    std::uint64_t permute(std::uint64_t value) const;

    std::uint64_t size_;
    unsigned half_bits_ = 1;
    std::uint64_t half_mask_;
    Keys keys_;
};

// Every triplet of a number of names, once each, in the order of a random permutation.
class ShuffledTriplets {
  public:
    // Throws std::length_error when the triplets of `names` cannot be counted (start-up
    // refuses such a names file first).
    ShuffledTriplets(std::size_t names, const IndexShuffle::Keys& keys);

    std::size_t size() const { return size_; }
    // The triplet at `position` of the order; throws std::out_of_range from size on.
    Triplet at(std::size_t position) const;

  private:
    std::size_t names_;
    std::size_t size_;
    IndexShuffle shuffle_;
};

// Every triplet of `names` names in a fresh random order, keyed by a generator seeded by the
// operating system, so every call gives another order; empty below 3 names.
ShuffledTriplets shuffled_triplets(std::size_t names);

}  // namespace pellora
