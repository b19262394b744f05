/*
 * Reads two reals written as "a,b" into a Range, failing with a message that names the first part
 * found wrong.
 */
#include "engine/common_args.hpp"

#include "engine/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace engine {

tl::expected<Range, std::string> parse_pair(std::string_view text) {
    const std::string_view whole = my::trim(text);
    const std::size_t first_comma = whole.find(',');
    const auto first = my::parse_real(whole.substr(0, first_comma));
    // The first number is checked before the comma is looked for, so text like "x" with no comma
    // reports an invalid first number, not a missing second.
    if (!first) return tl::make_unexpected(std::string(kInvalidFirstNumber));
    if (first_comma == std::string_view::npos) {
        return tl::make_unexpected(std::string(kMissingSecondValue));
    }
    const std::string_view rest = whole.substr(first_comma + 1);
    const std::size_t second_comma = rest.find(',');
    const auto second = my::parse_real(rest.substr(0, second_comma));
    if (!second) return tl::make_unexpected(std::string(kInvalidSecondNumber));
    // A third value is reported only after the second parses: "1,2,3" reads 2, then fails with too
    // many values.
    if (second_comma != std::string_view::npos) {
        return tl::make_unexpected(std::string(kTooManyValues));
    }
    return Range{*first, *second};
}

}  // namespace engine
