/*
 * Builds and fills the analysis results record from a table and its exclusions. Each operation is
 * written once as a template over a side type, whose member pointers pick the criteria's or the
 * subjects' entities, lines, exclusion tests and record fields, and the Analysis and
 * AnalysisOutput methods below only instantiate it for CriteriaSide or SubjectsSide.
 * set_default_output fills the record first: potentials, initial weights and, when the method
 * needs them, one graph per included entity. The solver's results come back through the from_hash
 * and from_log setters.
 */
#include "table/analysis.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/potentials.hpp"
#include "side.hpp"
#include "table/messages.hpp"

namespace table {

namespace {

tl::expected<void, std::string> fail(std::string message) {
    return tl::unexpected(std::move(message));
}

// Gives a double an integer key whose signed order is the IEEE total order: when the sign bit is
// set, every other bit is flipped, which reverses the order of the negative magnitudes. Example:
// -2.0 keys below -1.0, -0.0 keys to -1 and +0.0 to 0, so -0.0 sorts first, and a NaN with the
// sign bit clear sorts above +infinity.
std::int64_t total_order_key(double x) {
    auto bits = std::bit_cast<std::int64_t>(x);
    bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
    return bits;
}

// The view of one line: entries whose own entity (`drop`) is excluded are removed, entries
// masked by `hidden` become missing.
template <typename Drop, typename Hidden>
Values view_of(const Values& line, Drop drop, Hidden hidden) {
    Values view;
    view.reserve(line.size());
    // Position k is passed to the tests as an index across, so a line's entries must stand in the
    // across side's declaration order.
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (drop(k)) continue;
        view.push_back(hidden(k) ? Value{} : line[k]);
    }
    return view;
}

// (name, field) of each of the side's entities that is not excluded.
template <typename Side>
NamedValues included_values(const Analysis& analysis, double Side::Entity::*field) {
    NamedValues values;
    for (const auto& entity : analysis.table.*Side::entities) {
        if ((analysis.exclusions.*Side::ok)(entity.index)) {
            values.emplace_back(entity.name, entity.*field);
        }
    }
    return values;
}

template <typename Side>
NamedValues initial_weights(const Analysis& analysis) {
    NamedValues weights = included_values<Side>(analysis, &Side::Entity::weight);
    // A weight counts as given unless it compares equal to zero, so -0.0 does not count and a NaN
    // does. When none is given, including when no entity is included, every weight becomes 1.0:
    // {0, 0, 0} gives {1, 1, 1}, while {0, 2, 0} is kept.
    const bool any_weight = std::any_of(weights.begin(), weights.end(),
                                        [](const auto& entry) { return !(entry.second == 0.0); });
    if (!any_weight) {
        for (auto& entry : weights) entry.second = 1.0;
    }
    return weights;
}

template <typename Side>
NamedValues ones(const Analysis& analysis) {
    NamedValues weights = included_values<Side>(analysis, &Side::Entity::weight);
    for (auto& entry : weights) entry.second = 1.0;
    return weights;
}

template <typename Side>
FlowNorms flow_norms(const Analysis& analysis, const engine::TableArgs& args,
                     const TableFlowNorm& table_flow_norm) {
    // Without an overall flow norm, the table file's per-name norms for this side are returned as
    // they are; with one, each included name gets that value and the file's norms are ignored.
    if (!args.flow_norm) return table_flow_norm.*Side::table_flow_norms;
    FlowNormMap norms;
    for (const auto& name : included_names<Side>(analysis.table, analysis.exclusions)) {
        norms.emplace(name, *args.flow_norm);
    }
    return norms;
}

template <typename Side>
void normalize(AnalysisOutput& output) {
    // The flag makes a second call a no-op instead of dividing again.
    if (output.*Side::normalized) return;
    NamedValues& input = output.*Side::input_weights;
    double sum = 0.0;
    for (const auto& entry : input) sum += std::fabs(entry.second);
    // A zero sum (no entries, or all zero) leaves the weights unchanged. Example: {2, -2, 4} sums
    // to 8 in absolute value and becomes {0.25, -0.25, 0.5}; the input weights are rewritten and
    // the weights become their copy.
    if (!(sum == 0.0)) {
        for (auto& entry : input) entry.second /= sum;
    }
    output.*Side::weights = input;
    output.*Side::normalized = true;
}

// `field` is "weights" or "potentials", the list's name in messages after the side's.
template <typename Side>
tl::expected<void, std::string> from_hash(NamedValues& list, const NodeValues& values,
                                          std::string_view field) {
    // An empty list fails even when `values` is empty too; names in `values` that are not in the
    // list are ignored, and entries before a missing name keep their new values.
    if (list.empty()) {
        return fail(fmt::format(kEmptyWeightList, Side::plural, field));
    }
    for (auto& entry : list) {
        const auto found = values.find(entry.first);
        if (found == values.end()) {
            return fail(fmt::format(kNoMapValue, Side::plural));
        }
        entry.second = found->second;
    }
    return {};
}

template <typename Side>
tl::expected<void, std::string> from_log(AnalysisOutput& output, const NodeValues& log_weights) {
    NamedValues& input = output.*Side::input_weights;
    // Each input weight becomes e raised to its logged value, so a log weight of 0 gives 1.0. A
    // missing name fails with the entries before it already changed and the weights left as they
    // were.
    for (auto& entry : input) {
        const auto found = log_weights.find(entry.first);
        if (found == log_weights.end()) {
            return fail(fmt::format(fmt::runtime(Side::not_in_log), entry.first));
        }
        entry.second = std::exp(found->second);
    }
    output.*Side::weights = input;
    return {};
}

template <typename Side>
tl::expected<void, std::string> graphs_have_nodes(const AnalysisOutput& output) {
    // The graphs are keyed by name in an ordered map, so the first empty graph in name order is
    // reported.
    for (const auto& [name, graph] : output.*Side::graphs) {
        if (graph.nodes.empty()) {
            return fail(fmt::format(kGraphWithoutNodes, Side::singular, name));
        }
    }
    return {};
}

std::size_t present_count(const Values& values) {
    std::size_t count = 0;
    for (const auto& value : values) count += value.has_value() ? 1 : 0;
    return count;
}

// The entity's line as the analysis sees it: entries across that are excluded removed,
// excluded cells missing.
template <typename Side>
std::optional<Values> line_view(const Analysis& analysis, std::string_view name) {
    const auto& lines = analysis.table.*Side::lines;
    // Linear search in declaration order; a name that is not an entity, or an entity without a
    // line, gives no view.
    for (const auto& entity : analysis.table.*Side::entities) {
        if (entity.name != name) continue;
        const auto line = lines.find(entity.name);
        if (line == lines.end()) return std::nullopt;
        return view_of(
            line->second,
            [&](std::size_t k) { return !(analysis.exclusions.*Side::Across::ok)(k); },
            [&](std::size_t k) { return !Side::cell_ok(analysis.exclusions, entity.index, k); });
    }
    return std::nullopt;
}

template <typename Side>
tl::expected<std::map<std::string, engine::Graph>, std::string> collect_graphs(
    const Analysis& analysis) {
    const auto nodes = included_names<typename Side::Across>(analysis.table, analysis.exclusions);
    std::map<std::string, engine::Graph> graphs;
    for (const auto& name : included_names<Side>(analysis.table, analysis.exclusions)) {
        auto line = line_view<Side>(analysis, name);
        if (!line) return tl::unexpected(fmt::format(fmt::runtime(Side::no_line), name));
        // A graph needs at least two present values, and the view may not be longer than the node
        // list. Example: a subject row of three values with one criterion excluded views as two
        // entries; if one of those is an excluded cell, only one is present and the row fails.
        if (present_count(*line) < 2 || line->size() > nodes.size()) {
            return tl::unexpected(fmt::format(kGraphOfOneNode, Side::singular, name));
        }
        graphs.insert_or_assign(name, line_graph(name, nodes, *line));
    }
    return graphs;
}

// The side's part of a new results record: potentials, initial weights and, when the method
// needs them, the graphs.
template <typename Side>
tl::expected<void, std::string> set_default_side(const Analysis& analysis, bool with_graphs,
                                                 AnalysisOutput& output) {
    output.*Side::potentials = included_values<Side>(analysis, &Side::Entity::potential);
    if (with_graphs) {
        auto graphs = collect_graphs<Side>(analysis);
        if (!graphs) return fail(std::move(graphs.error()));
        output.*Side::graphs = std::move(*graphs);
    }
    output.*Side::input_weights = initial_weights<Side>(analysis);
    output.*Side::weights = output.*Side::input_weights;
    return {};
}

}  // namespace

bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// --- AnalysisOutput ------------------------------------------------------------------------

void AnalysisOutput::normalize_criteria_weights() { normalize<CriteriaSide>(*this); }

void AnalysisOutput::normalize_subjects_weights() { normalize<SubjectsSide>(*this); }

tl::expected<void, std::string> AnalysisOutput::set_criteria_weights_from_log(
    const NodeValues& log_weights) {
    return from_log<CriteriaSide>(*this, log_weights);
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_weights_from_log(
    const NodeValues& log_weights) {
    return from_log<SubjectsSide>(*this, log_weights);
}

tl::expected<void, std::string> AnalysisOutput::set_criteria_weights_from_hash(
    const NodeValues& values) {
    return from_hash<CriteriaSide>(criteria_weights, values, "weights");
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_weights_from_hash(
    const NodeValues& values) {
    return from_hash<SubjectsSide>(subjects_weights, values, "weights");
}

tl::expected<void, std::string> AnalysisOutput::set_criteria_potentials_from_hash(
    const NodeValues& values) {
    return from_hash<CriteriaSide>(criteria_potentials, values, "potentials");
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_potentials_from_hash(
    const NodeValues& values) {
    return from_hash<SubjectsSide>(subjects_potentials, values, "potentials");
}

tl::expected<void, std::string> AnalysisOutput::test_criteria_graphs_existence() const {
    return graphs_have_nodes<CriteriaSide>(*this);
}

tl::expected<void, std::string> AnalysisOutput::test_subjects_graphs_existence() const {
    return graphs_have_nodes<SubjectsSide>(*this);
}

tl::expected<NamedValues, std::string> AnalysisOutput::stretch_potentials(const NamedValues& values,
                                                                          engine::Range range) {
    // Min and max are found under total_less, so a NaN with the sign bit clear becomes the maximum
    // when present.
    if (values.empty()) return tl::unexpected(std::string(kNoMinPotential));
    double min = values.front().second;
    double max = min;
    for (const auto& [name, value] : values) {
        if (total_less(value, min)) min = value;
        if (total_less(max, value)) max = value;
    }
    NamedValues stretched = values;
    for (auto& entry : stretched)
        entry.second = engine::stretch_onto(entry.second, min, max, range);
    return stretched;
}

// --- Analysis ------------------------------------------------------------------------------

std::optional<Values> Analysis::criterion_col(std::string_view name) const {
    return line_view<CriteriaSide>(*this, name);
}

std::optional<Values> Analysis::subject_row(std::string_view name) const {
    return line_view<SubjectsSide>(*this, name);
}

tl::expected<std::map<std::string, engine::Graph>, std::string> Analysis::collect_criteria_graphs()
    const {
    return collect_graphs<CriteriaSide>(*this);
}

tl::expected<std::map<std::string, engine::Graph>, std::string> Analysis::collect_subjects_graphs()
    const {
    return collect_graphs<SubjectsSide>(*this);
}

tl::expected<AnalysisOutput, std::string> Analysis::set_default_output(
    const engine::TableArgs& args) const {
    AnalysisOutput output;
    output.name = table.name;
    // Criteria graphs are built unless the run is by subjects, subject graphs unless it is by
    // criteria, so with neither flag both sides get graphs. A criteria-side failure ends the call
    // before the subjects side.
    if (auto set = set_default_side<CriteriaSide>(*this, !args.by_subjects, output); !set) {
        return tl::unexpected(std::move(set.error()));
    }
    if (auto set = set_default_side<SubjectsSide>(*this, !args.by_criteria, output); !set) {
        return tl::unexpected(std::move(set.error()));
    }
    output.saved_path = std::string();
    return output;
}

NamedValues Analysis::default_initial_criteria_weights() const {
    return initial_weights<CriteriaSide>(*this);
}

NamedValues Analysis::default_initial_subjects_weights() const {
    return initial_weights<SubjectsSide>(*this);
}

// Every included criterion weighs 1.0 whatever the table says, unlike
// default_initial_criteria_weights, which keeps the table's weights unless all are zero.
NamedValues Analysis::initialize_criteria_weights() const { return ones<CriteriaSide>(*this); }

NamedValues Analysis::initialize_subjects_weights() const { return ones<SubjectsSide>(*this); }

FlowNorms Analysis::set_criteria_flow_norm(const engine::TableArgs& args,
                                           const TableFlowNorm& table_flow_norm) const {
    return flow_norms<CriteriaSide>(*this, args, table_flow_norm);
}

FlowNorms Analysis::set_subjects_flow_norm(const engine::TableArgs& args,
                                           const TableFlowNorm& table_flow_norm) const {
    return flow_norms<SubjectsSide>(*this, args, table_flow_norm);
}

}  // namespace table
