// The analysis steps and the four methods. A step joins the graphs of one kind, each scaled
// by its flow norm and its current weight, into one graph, solves it with the potential
// engine and stores the weights and potentials of the other kind in the results record.
// By criteria gives the subjects' weights, by subjects the criteria's; duality by criteria
// alternates the two, and self-duality feeds the criteria's weights of each by-subjects step
// back as subject weights, until successive weights agree (at most 50 steps).
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/table_arg_parser.hpp"
#include "my/output.hpp"
#include "table/analysis.hpp"

namespace table {

inline constexpr std::size_t kMaxSteps = 50;
inline constexpr double kTolerance = 1e-10;

// One step over the criterion graphs; returns the subjects' log weights by name. With the
// by-criteria method on it also writes the report of its result and, when saving is on, the
// results Markdown file (its path stored in the record).
tl::expected<NodeValues, std::string> by_criteria_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& criteria_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink);

// One step over the subject graphs; returns the criteria's log weights by name.
tl::expected<NodeValues, std::string> by_subjects_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& subjects_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink);

// The by-criteria and by-subjects methods run one step, which takes their side's graphs out
// of the record as it joins them: the record keeps no graph of that side afterwards.
tl::expected<void, std::string> perform_by_criteria(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& criteria_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink);

tl::expected<void, std::string> perform_by_subjects(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& subjects_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink);

tl::expected<void, std::string> perform_duality_by_criteria(
    const Analysis& analysis, const engine::GraphCosmetics& cosmetics,
    const FlowNorms& subjects_flow_norms, const FlowNorms& criteria_flow_norms,
    const engine::TableArgs& args, AnalysisOutput& output, my::OutputSink& sink);

// Needs the same names among the subjects and the criteria that are not excluded; fails
// otherwise with "Criteria names and subject names must be the same." after two warning
// lines in the sink.
tl::expected<void, std::string> perform_self_duality(const Analysis& analysis,
                                                     const engine::GraphCosmetics& cosmetics,
                                                     const FlowNorms& subjects_flow_norms,
                                                     const engine::TableArgs& args,
                                                     AnalysisOutput& output, my::OutputSink& sink);

}  // namespace table
