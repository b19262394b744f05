// The options of one solve and its reports, in the solver's form (GraphCosmetics) and in the
// form a user gives them (GraphCosmeticsArgs), and the pair syntax of the x range.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

#include "my/structs.hpp"

namespace engine {

using Range = std::pair<double, double>;

inline constexpr double kDefaultBase = 1.5;

struct GraphCosmetics {
    std::optional<double> arcs_norm;
    // Carried and shown; the reports stretch with the x range of GraphCosmeticsArgs.
    std::optional<Range> xrange;
    double base = kDefaultBase;
    bool log_input = false;
    bool sort_output = false;
    bool reverse_sort_output = false;
    my::Aggregation aggregation = my::Aggregation::None;
};

struct GraphCosmeticsArgs {
    std::optional<double> base;
    std::optional<double> arcs_norm;
    std::optional<Range> xrange;
    std::optional<my::Aggregation> aggregation;
    bool log_input = false;
    bool sort_output = false;
    bool reverse_sort_output = false;
};

// Reads two reals separated by a comma ("2,5"); the whole text is trimmed first, the pieces
// are not. Fails with "Invalid first number", "Missing second value",
// "Invalid second number" or "Too many values".
tl::expected<Range, std::string> parse_pair(std::string_view text);

}  // namespace engine
