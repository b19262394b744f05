// Doubles compared to the bit: a test that promises the same bits, not merely close values,
// compares these, and a failure shows which bits differ.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace engine::testing {

inline std::vector<std::uint64_t> bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> result;
    result.reserve(values.size());
    for (const double value : values) result.push_back(std::bit_cast<std::uint64_t>(value));
    return result;
}

}  // namespace engine::testing
