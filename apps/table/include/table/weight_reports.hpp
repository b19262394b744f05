// The text reports of a table run: weight tables, tables of potentials and weights, the
// iteration report of the alternating methods, the flow-norm warning and the exclusions.
// Each writes whole lines through the sink it is given.
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/table_arg_parser.hpp"
#include "my/output.hpp"
#include "table/analysis.hpp"

namespace table {

// Sorts `weights` by weight, stable, from the largest or from the smallest; a weight that is
// not a number goes last either way. The weight tables' sort flags sort this way.
void sort_by_weight(NamedValues& weights, bool largest_first);

// The weight table of the criteria (subjects). With a sort flag the record's list is sorted
// in place (stable; a weight that is not a number goes last), so later readers see it sorted.
void print_criteria_weights(AnalysisOutput& output, const engine::TableArgs& args,
                            my::OutputSink& sink);
void print_subjects_weights(AnalysisOutput& output, const engine::TableArgs& args,
                            my::OutputSink& sink);

// The table of potentials (stretched onto the x range when given) and weights, paired by
// position, sorted by potential with a sort flag (not-a-number last). Fails with the
// stretching's message before writing anything.
tl::expected<void, std::string> print_criteria_potentials_and_weights(const AnalysisOutput& output,
                                                                      const engine::TableArgs& args,
                                                                      my::OutputSink& sink);
tl::expected<void, std::string> print_subjects_potentials_and_weights(const AnalysisOutput& output,
                                                                      const engine::TableArgs& args,
                                                                      my::OutputSink& sink);

// "  step: s/m" and the tolerance, or the max-step warning when the last step was used.
void print_error(const AnalysisOutput& output, my::OutputSink& sink);

// The warning given when flow norms and weights other than ±1 are both in use: for criteria
// the flow norms must hold an entry, for subjects they need only be present.
void warnings_criteria_flow_norm_with_weights(const AnalysisOutput& output,
                                              const FlowNorms& flow_norms, my::OutputSink& sink);
void warnings_subjects_flow_norm_with_weights(const AnalysisOutput& output,
                                              const FlowNorms& flow_norms, my::OutputSink& sink);

// The excluded subjects and criteria in declaration order, the excluded cells in (subject,
// criterion) order, then one empty line.
void display_exclusions(const Analysis& analysis, my::OutputSink& sink);

// The table of initial weights that a by-criteria or by-subjects method shows: with
// `normalized` four columns (input and weight, both rounded to 4 decimals), else three (input
// as given). `kind` is "criteria" or "subjects", `column` "crit" or "subj".
void print_initial_weights(const NamedValues& input, const NamedValues& weights, bool normalized,
                           std::string_view kind, std::string_view column, my::OutputSink& sink);

// The flow-norm block: title, heading and one row per listed name with a present norm.
// `names` are the names that are not excluded, in declaration order.
void print_flow_norm_block(const std::vector<std::string>& names, const FlowNormMap& norms,
                           std::string_view title, std::string_view column, my::OutputSink& sink);

}  // namespace table
