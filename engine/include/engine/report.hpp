// The ranking report: the project header, the isolated nodes, and per solved component its
// nodes with their displayed potentials and weights and the component's fit angle.
// Written line by line through an OutputSink, so every sink receives the same text.
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "my/output.hpp"

namespace engine {

// Writes the ranking report of a solved graph (components set) to `sink`. `options` are the
// run's user options: sort_output (potential descending; wins over reverse_sort_output),
// reverse_sort_output (ascending), otherwise node index order, and the x range onto which
// the potentials are stretched. Fails with "Can't operate with NaN values of potential",
// after the header, when some node's potential is not a number. May be called once per sink
// and gives the same text each time.
tl::expected<void, std::string> display_results(const Graph& graph,
                                                const GraphCosmeticsArgs& options,
                                                my::OutputSink& sink);

// A potential or weight as the report prints it, appended to `row`: rounded to 4 decimals
// half away from zero (the fixed form alone would round ties to even), written with exactly
// 4, right-aligned in `width`.
void append_four_decimals(std::string& row, double x, std::size_t width);

}  // namespace engine
