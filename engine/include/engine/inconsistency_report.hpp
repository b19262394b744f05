// The inconsistency report of a solved graph: per component the flow sum around the cycle
// each chord of its spanning tree closes, the sign agreement of each arc's flow and fitted
// flow (ordinal preference), and the pairs of arcs whose fitted-flow difference contradicts
// their flow difference (weak semantic preference). Written through an OutputSink, so every
// sink receives the same text.
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/flow_arg_parser.hpp"
#include "engine/graph.hpp"
#include "engine/inconsistency.hpp"
#include "engine/potentials.hpp"
#include "my/output.hpp"

namespace engine {

// Writes the three sections of the report for the graph's components and the solve's
// result, or nothing at all when args.flow_analysis is off. Fails with "Get tree" when a
// component of two or more nodes has no tree, or with the error of a cycle table; the lines
// written before stay written.
tl::expected<void, std::string> display_flow_analysis(const Graph& graph, const FlowArgs& args,
                                                      my::OutputSink& sink,
                                                      const Solution& solution);

// The cycle table of one tree: one row per chord, in chord order, with the chord's cycle as
// 1-based node numbers and its flow sum. Fails with "Getting inc of 'chord_inconsistency'"
// when a chord has no flow sum.
tl::expected<void, std::string> display_inconsistency_by_cycles(const SpanningTree& tree,
                                                                my::OutputSink& sink);

// The ordinal preference table of one component: each arc's flow and fitted flow to 2
// decimals and whether their signs agree.
void ordinal_preference(const OrdinalInconsistency& fit, my::OutputSink& sink);

// The weak semantic preference table of one component: every pair of arcs (1-based
// positions in the component's arc order) whose fitted-flow difference contradicts the flow
// difference, both rounded to 4 decimals.
void semantic_preference(const OrdinalInconsistency& fit, my::OutputSink& sink);

}  // namespace engine
