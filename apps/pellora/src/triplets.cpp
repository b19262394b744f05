#include "pellora/triplets.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace pellora {
namespace {

// Wide enough for n(n-1)(n-2) of any machine-word n.
__extension__ using Wide = unsigned __int128;

Wide choose3(Wide x) { return x < 3 ? 0 : x * (x - 1) * (x - 2) / 6; }

Wide choose2(Wide x) { return x < 2 ? 0 : x * (x - 1) / 2; }

// The largest x with choose(x) <= m, starting from an estimate that may be off by a little.
template <typename Choose>
Wide largest_within(Wide m, Wide estimate, Choose choose) {
    while (estimate > 0 && choose(estimate) > m) --estimate;
    while (choose(estimate + 1) <= m) ++estimate;
    return estimate;
}

// Seeded with 256 bits from the operating system, so the keys, and with them the order,
// differ at every start and every restart.
std::mt19937_64& seeded_generator() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

// A strong 64-bit mixing function (the finaliser of SplitMix64): every input bit reaches
// every output bit, which makes the rounds below behave like random functions.
std::uint64_t mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

}  // namespace

std::optional<std::size_t> triplet_count(std::size_t names) {
    const Wide count = choose3(names);
    if (count > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    return static_cast<std::size_t>(count);
}

Triplet triplet_at(std::size_t names, std::size_t index) {
    // With x = n-1-i, y = n-1-j and z = n-1-k (x > y > z), the lexicographic order of (i, j, k)
    // is the reverse of the combinatorial number system's order of {x, y, z}, whose number is
    // choose3(x) + choose2(y) + z.
    Wide m = choose3(names) - 1 - index;
    const auto x = largest_within(
        m, static_cast<Wide>(std::cbrt(6.0L * static_cast<long double>(m))), choose3);
    m -= choose3(x);
    const auto y = largest_within(
        m, static_cast<Wide>(std::sqrt(2.0L * static_cast<long double>(m))), choose2);
    m -= choose2(y);
    const auto last = static_cast<Wide>(names - 1);
    return {static_cast<std::size_t>(last - x), static_cast<std::size_t>(last - y),
            static_cast<std::size_t>(last - m)};
}

IndexShuffle::IndexShuffle(std::uint64_t size, const Keys& keys) : size_(size), keys_(keys) {
    while (half_bits_ < 32 && (std::uint64_t{1} << (2 * half_bits_)) < size) ++half_bits_;
    half_mask_ = (std::uint64_t{1} << half_bits_) - 1;
}

std::uint64_t IndexShuffle::permute(std::uint64_t value) const {
    std::uint64_t left = value >> half_bits_;
    std::uint64_t right = value & half_mask_;
    for (const std::uint64_t key : keys_) {
        const std::uint64_t next = left ^ (mix(right ^ key) & half_mask_);
        left = right;
        right = next;
    }
    return (left << half_bits_) | right;
}

std::uint64_t IndexShuffle::operator()(std::uint64_t position) const {
    // The network permutes a range of up to four times the size; following the cycle from a
    // number inside the size always comes back inside, after fewer than four steps on average.
    std::uint64_t value = permute(position);
    while (value >= size_) value = permute(value);
    return value;
}

ShuffledTriplets::ShuffledTriplets(std::size_t names, const IndexShuffle::Keys& keys)
    : names_(names),
      size_([names] {
          const auto count = triplet_count(names);
          if (!count) throw std::length_error("too many names to count their triplets");
          return *count;
      }()),
      shuffle_(size_, keys) {}

Triplet ShuffledTriplets::at(std::size_t position) const {
    if (position >= size_) throw std::out_of_range("triplet position beyond the last triplet");
    return triplet_at(names_, shuffle_(position));
}

ShuffledTriplets shuffled_triplets(std::size_t names) {
    IndexShuffle::Keys keys;
    for (auto& key : keys) key = seeded_generator()();
    return ShuffledTriplets(names, keys);
}

}  // namespace pellora
