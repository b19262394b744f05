// Small value types shared by the engine and the programs.
#pragma once

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace my {

// How arcs that join the same two nodes are merged before solving.
enum class Aggregation { None, Sum, Average };

// Reads an aggregation from text, case-insensitively (the text is lower-cased, not trimmed).
// Fails with "Unknown aggregation: {}" holding the lower-cased text.
tl::expected<Aggregation, std::string> parse_aggregation(std::string_view text);

// The aggregation's name as shown: "None", "Sum" or "Average".
std::string_view aggregation_name(Aggregation aggregation);

}  // namespace my
