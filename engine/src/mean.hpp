// The mean of a vector and its removal: the constant part of a potential vector, which no
// potential difference sees, and the part of a right-hand side that no potential can meet.
#pragma once

#include <cstddef>
#include <type_traits>

namespace engine {

// The mean of `values`, summed in the type `Sum` (long double for reals, DoubleDouble for
// double-double vectors).
template <typename Sum, typename Vector>
Sum mean_of(const Vector& values) {
    Sum total{};
    std::size_t count = 0;
    for (const auto& value : values) {
        total = total + Sum(value);
        ++count;
    }
    return count == 0 ? Sum{} : total / static_cast<double>(count);
}

// Subtracts the mean from every entry, in the precision of `Sum`; returns the mean.
template <typename Sum, typename Vector>
Sum remove_mean(Vector& values) {
    const Sum mean = mean_of<Sum>(values);
    using Value = std::remove_reference_t<decltype(*values.begin())>;
    for (auto& value : values) value = static_cast<Value>(Sum(value) - mean);
    return mean;
}

}  // namespace engine
