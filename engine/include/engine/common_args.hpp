// The options of one solve and its reports, in the solver's form (GraphCosmetics) and in the
// form a user gives them (GraphCosmeticsArgs), the text form of the solver options, and the
// pair syntax of the x range.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

#include "my/output.hpp"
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

    // Writes the options a run used, one emitted text each: a line break and " base: " with
    // the base in plain number text; " arcs_norm: " and " xrange: (lo, hi)" when set, in the
    // debug form of reals (4 → 4.0); " aggregation: " and its name; " log_input: true" when
    // on. The sort flags are not written.
    static void display(const GraphCosmetics& cosmetics, my::OutputSink& sink);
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
