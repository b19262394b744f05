/*
 * Writes a graph's cosmetic settings to the sink as labelled fields on one line: base and
 * aggregation always, and arcs_norm, xrange and log_input only when they are set.
 */
#include <string>

#include "engine/common_args.hpp"
#include "my/numbers.hpp"

namespace engine {

void GraphCosmetics::display(const GraphCosmetics& cosmetics, my::OutputSink& sink) {
    // The leading newline puts the settings on a line of their own.
    sink.emit("\n base: " + my::plain_number(cosmetics.base));
    if (cosmetics.arcs_norm) sink.emit(" arcs_norm: " + my::debug_real(*cosmetics.arcs_norm));
    if (cosmetics.xrange) {
        const auto [lo, hi] = *cosmetics.xrange;
        sink.emit(" xrange: (" + my::debug_real(lo) + ", " + my::debug_real(hi) + ")");
    }
    sink.emit(" aggregation: " + std::string(my::aggregation_name(cosmetics.aggregation)));
    if (cosmetics.log_input) sink.emit(" log_input: true");
}

}  // namespace engine
