// The analysis of one table: the view of the table with its exclusions applied, the graphs
// of the criteria and subjects that are not excluded, and the results record of a run with
// its weights, potentials and flow norms.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"
#include "engine/table_arg_parser.hpp"
#include "table/table.hpp"

namespace table {

// (name, value) pairs, one per criterion (or subject) that is not excluded, in declaration
// order: position k belongs to the k-th of them.
using NamedValues = std::vector<std::pair<std::string, double>>;
// Node name to value, as read back from a solved graph.
using NodeValues = std::map<std::string, double>;
// The flow norms of one kind for a run; absent, empty, a missing name and a name without a
// number all mean "no flow norm".
using FlowNorms = std::optional<FlowNormMap>;

inline constexpr std::string_view kStepLabel = "step";
inline constexpr std::string_view kErrLabel = "err";

// Where an alternating method stopped: its step, step limit and tolerance.
struct Iterations {
    std::size_t step = 0;
    std::size_t max_step = 0;
    double err = 0.0;
};

// The results record of one table run.
struct AnalysisOutput {
    std::string name;
    std::string method = "unknown method";
    // Weights as initialised, normalised or set from log weights; each change is copied into
    // the matching weight list.
    NamedValues criteria_input_weights;
    NamedValues subjects_input_weights;
    // The weights that scale the graphs and that the reports show.
    NamedValues criteria_weights;
    NamedValues subjects_weights;
    NamedValues criteria_potentials;
    NamedValues subjects_potentials;
    Iterations iterations;
    // The results Markdown file written by the last by-criteria or by-subjects step.
    std::optional<std::string> saved_path;
    std::map<std::string, engine::Graph> criteria_graphs;
    std::map<std::string, engine::Graph> subjects_graphs;
    bool criteria_normalized = false;
    bool subjects_normalized = false;

    // Divides the input weights by the sum of their absolute values (unless it is 0) and
    // copies them into the weights; only the first call per record has an effect.
    void normalize_criteria_weights();
    void normalize_subjects_weights();

    // Input weights become e raised to the log weight of their name, then are copied into
    // the weights. Fails with "Taking log_map value" (subjects: "Key '{}' not found in
    // log_map") at the first name the map lacks, the entries before it already changed.
    tl::expected<void, std::string> set_criteria_weights_from_log(const NodeValues& log_weights);
    tl::expected<void, std::string> set_subjects_weights_from_log(const NodeValues& log_weights);

    // The list's values become the map's values by name. Fails with "Vec 'output.<list>' is
    // empty. You should initialize it" for an empty list, or "Taking (criteria) map value"
    // ("Taking (subjects) map value") at the first name the map lacks.
    tl::expected<void, std::string> set_criteria_weights_from_hash(const NodeValues& values);
    tl::expected<void, std::string> set_subjects_weights_from_hash(const NodeValues& values);
    tl::expected<void, std::string> set_criteria_potentials_from_hash(const NodeValues& values);
    tl::expected<void, std::string> set_subjects_potentials_from_hash(const NodeValues& values);

    // Fails with "Graph of criterion '{}' has no nodes" ("Graph of subject '{}' has no
    // nodes") for the first such graph in name order.
    tl::expected<void, std::string> test_criteria_graphs_existence() const;
    tl::expected<void, std::string> test_subjects_graphs_existence() const;

    // The values stretched linearly so that the smallest becomes lo and the largest hi (all
    // equal: not a number). Fails with "Taking min potentials" for an empty list.
    static tl::expected<NamedValues, std::string> stretch_potentials(const NamedValues& values,
                                                                     engine::Range range);
};

// The driver of one analysis: a table and its exclusions, borrowed for one run.
struct Analysis {
    const TableData& table;
    const TableExclusions& exclusions;

    std::string name() const { return table.name; }

    // The criterion's column as the analysis sees it: entries of excluded subjects removed,
    // excluded cells missing. Absent when no criterion bears the name or it has no column.
    std::optional<Values> criterion_col(std::string_view name) const;
    // The subject's row likewise: entries of excluded criteria removed.
    std::optional<Values> subject_row(std::string_view name) const;

    // The graph of every criterion that is not excluded, over the subjects that are not
    // excluded (node idx 0, 1, ... afresh). Fails with "Can't load criteria data for '{}'" or
    // "Cant construct graph for criterion '{}' from les than two nodes".
    tl::expected<std::map<std::string, engine::Graph>, std::string> collect_criteria_graphs() const;
    // The same for subjects, with "Can't load subject data for '{}'" and "Cant construct
    // graph for subject '{}' from les than two nodes".
    tl::expected<std::map<std::string, engine::Graph>, std::string> collect_subjects_graphs() const;

    // A new results record: potentials and initial weights of the entities that are not
    // excluded, and the graphs the chosen method needs (criteria unless by subjects,
    // subjects unless by criteria). Fails with the collections' messages.
    tl::expected<AnalysisOutput, std::string> set_default_output(
        const engine::TableArgs& args) const;

    // The table's weights when one of them is not 0, else all 1.
    NamedValues default_initial_criteria_weights() const;
    NamedValues default_initial_subjects_weights() const;
    // All 1.
    NamedValues initialize_criteria_weights() const;
    NamedValues initialize_subjects_weights() const;

    // The overall flow norm for every criterion that is not excluded, when given; else the
    // table's per-criterion flow norms unchanged.
    FlowNorms set_criteria_flow_norm(const engine::TableArgs& args,
                                     const TableFlowNorm& table_flow_norm) const;
    FlowNorms set_subjects_flow_norm(const engine::TableArgs& args,
                                     const TableFlowNorm& table_flow_norm) const;
};

// Whether a is ordered before b in the total order of reals (negative not-a-number first,
// positive not-a-number last).
bool total_less(double a, double b);

}  // namespace table
