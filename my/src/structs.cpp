/*
 * Converts between aggregation kinds and their text forms, for reading and for display.
 */
#include "my/structs.hpp"

#include <fmt/format.h>

#include "my/messages.hpp"
#include "my/strings.hpp"

namespace my {

// The match ignores case, because the text is lowered first; the error message shows the lowered
// text, so "MAX" is reported as "max".
tl::expected<Aggregation, std::string> parse_aggregation(std::string_view text) {
    const std::string lowered = to_lower(text);
    if (lowered == "none") return Aggregation::None;
    if (lowered == "sum") return Aggregation::Sum;
    if (lowered == "average") return Aggregation::Average;
    return tl::make_unexpected(fmt::format(kUnknownAggregation, lowered));
}

std::string_view aggregation_name(Aggregation aggregation) {
    switch (aggregation) {
        case Aggregation::None:
            return "None";
        case Aggregation::Sum:
            return "Sum";
        case Aggregation::Average:
            return "Average";
    }
    // Reached only for a value outside the three enumerators, which is then shown as "None".
    return "None";
}

}  // namespace my
