#include "table/analysis.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace table {

namespace {

tl::expected<void, std::string> fail(std::string message) {
    return tl::unexpected(std::move(message));
}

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
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (drop(k)) continue;
        view.push_back(hidden(k) ? Value{} : line[k]);
    }
    return view;
}

template <typename Entity, typename Ok>
std::vector<std::string> names_passing(const std::vector<Entity>& entities, Ok ok) {
    std::vector<std::string> names;
    for (const auto& entity : entities) {
        if (ok(entity.index)) names.push_back(entity.name);
    }
    return names;
}

template <typename Entity, typename Ok>
NamedValues initial_weights(const std::vector<Entity>& entities, Ok ok) {
    NamedValues weights;
    bool any_weight = false;
    for (const auto& entity : entities) {
        if (!ok(entity.index)) continue;
        weights.emplace_back(entity.name, entity.weight);
        if (!(entity.weight == 0.0)) any_weight = true;
    }
    if (!any_weight) {
        for (auto& entry : weights) entry.second = 1.0;
    }
    return weights;
}

template <typename Entity, typename Ok>
NamedValues ones(const std::vector<Entity>& entities, Ok ok) {
    NamedValues weights;
    for (const auto& entity : entities) {
        if (ok(entity.index)) weights.emplace_back(entity.name, 1.0);
    }
    return weights;
}

template <typename Entity, typename Ok>
FlowNorms flow_norms(const std::vector<Entity>& entities, Ok ok, const engine::TableArgs& args,
                     const std::optional<FlowNormMap>& table_map) {
    if (!args.flow_norm) return table_map;
    FlowNormMap norms;
    for (const auto& entity : entities) {
        if (ok(entity.index)) norms.emplace(entity.name, *args.flow_norm);
    }
    return norms;
}

void normalize(NamedValues& input, NamedValues& weights, bool& normalized) {
    if (normalized) return;
    double sum = 0.0;
    for (const auto& entry : input) sum += std::fabs(entry.second);
    if (!(sum == 0.0)) {
        for (auto& entry : input) entry.second /= sum;
    }
    weights = input;
    normalized = true;
}

tl::expected<void, std::string> from_hash(NamedValues& list, const NodeValues& values,
                                          std::string_view list_name,
                                          std::string_view missing_message) {
    if (list.empty()) {
        return fail(fmt::format("Vec 'output.{}' is empty. You should initialize it", list_name));
    }
    for (auto& entry : list) {
        const auto found = values.find(entry.first);
        if (found == values.end()) return fail(std::string(missing_message));
        entry.second = found->second;
    }
    return {};
}

template <typename Missing>
tl::expected<void, std::string> from_log(NamedValues& input, NamedValues& weights,
                                         const NodeValues& log_weights, Missing missing) {
    for (auto& entry : input) {
        const auto found = log_weights.find(entry.first);
        if (found == log_weights.end()) return fail(missing(entry.first));
        entry.second = std::exp(found->second);
    }
    weights = input;
    return {};
}

tl::expected<void, std::string> graphs_have_nodes(
    const std::map<std::string, engine::Graph>& graphs, std::string_view kind) {
    for (const auto& [name, graph] : graphs) {
        if (graph.nodes.empty())
            return fail(fmt::format("Graph of {} '{}' has no nodes", kind, name));
    }
    return {};
}

std::size_t present_count(const Values& values) {
    std::size_t count = 0;
    for (const auto& value : values) count += value.has_value() ? 1 : 0;
    return count;
}

}  // namespace

bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// --- AnalysisOutput ------------------------------------------------------------------------

void AnalysisOutput::normalize_criteria_weights() {
    normalize(criteria_input_weights, criteria_weights, criteria_normalized);
}

void AnalysisOutput::normalize_subjects_weights() {
    normalize(subjects_input_weights, subjects_weights, subjects_normalized);
}

tl::expected<void, std::string> AnalysisOutput::set_criteria_weights_from_log(
    const NodeValues& log_weights) {
    return from_log(criteria_input_weights, criteria_weights, log_weights,
                    [](const std::string&) { return std::string("Taking log_map value"); });
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_weights_from_log(
    const NodeValues& log_weights) {
    return from_log(
        subjects_input_weights, subjects_weights, log_weights,
        [](const std::string& name) { return fmt::format("Key '{}' not found in log_map", name); });
}

tl::expected<void, std::string> AnalysisOutput::set_criteria_weights_from_hash(
    const NodeValues& values) {
    return from_hash(criteria_weights, values, "criteria_weights", "Taking (criteria) map value");
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_weights_from_hash(
    const NodeValues& values) {
    return from_hash(subjects_weights, values, "subjects_weights", "Taking (subjects) map value");
}

tl::expected<void, std::string> AnalysisOutput::set_criteria_potentials_from_hash(
    const NodeValues& values) {
    return from_hash(criteria_potentials, values, "criteria_potentials",
                     "Taking (criteria) map value");
}

tl::expected<void, std::string> AnalysisOutput::set_subjects_potentials_from_hash(
    const NodeValues& values) {
    return from_hash(subjects_potentials, values, "subjects_potentials",
                     "Taking (subjects) map value");
}

tl::expected<void, std::string> AnalysisOutput::test_criteria_graphs_existence() const {
    return graphs_have_nodes(criteria_graphs, "criterion");
}

tl::expected<void, std::string> AnalysisOutput::test_subjects_graphs_existence() const {
    return graphs_have_nodes(subjects_graphs, "subject");
}

tl::expected<NamedValues, std::string> AnalysisOutput::stretch_potentials(const NamedValues& values,
                                                                          engine::Range range) {
    if (values.empty()) return tl::unexpected(std::string("Taking min potentials"));
    double min = values.front().second;
    double max = min;
    for (const auto& [name, value] : values) {
        if (total_less(value, min)) min = value;
        if (total_less(max, value)) max = value;
    }
    const auto [lo, hi] = range;
    NamedValues stretched = values;
    for (auto& entry : stretched)
        entry.second = ((entry.second - min) * (hi - lo)) / (max - min) + lo;
    return stretched;
}

// --- Analysis ------------------------------------------------------------------------------

std::optional<Values> Analysis::criterion_col(std::string_view name) const {
    for (const auto& criterion : table.criteria) {
        if (criterion.name != name) continue;
        const auto column = table.criterion_columns.find(criterion.name);
        if (column == table.criterion_columns.end()) return std::nullopt;
        return view_of(
            column->second, [&](std::size_t k) { return !exclusions.subject_ok(k); },
            [&](std::size_t k) { return !exclusions.cell_ok(k, criterion.index); });
    }
    return std::nullopt;
}

std::optional<Values> Analysis::subject_row(std::string_view name) const {
    for (const auto& subject : table.subjects) {
        if (subject.name != name) continue;
        const auto row = table.subject_rows.find(subject.name);
        if (row == table.subject_rows.end()) return std::nullopt;
        return view_of(
            row->second, [&](std::size_t k) { return !exclusions.criterion_ok(k); },
            [&](std::size_t k) { return !exclusions.cell_ok(subject.index, k); });
    }
    return std::nullopt;
}

tl::expected<std::map<std::string, engine::Graph>, std::string> Analysis::collect_criteria_graphs()
    const {
    const auto ok = [&](std::size_t index) { return exclusions.subject_ok(index); };
    const auto nodes = names_passing(table.subjects, ok);
    std::map<std::string, engine::Graph> graphs;
    for (const auto& criterion : table.criteria) {
        if (!exclusions.criterion_ok(criterion.index)) continue;
        auto column = criterion_col(criterion.name);
        if (!column) {
            return tl::unexpected(fmt::format("Can't load criteria data for '{}'", criterion.name));
        }
        if (present_count(*column) < 2 || column->size() > nodes.size()) {
            return tl::unexpected(fmt::format(
                "Cant construct graph for criterion '{}' from les than two nodes", criterion.name));
        }
        graphs.insert_or_assign(criterion.name, line_graph(criterion.name, nodes, *column));
    }
    return graphs;
}

tl::expected<std::map<std::string, engine::Graph>, std::string> Analysis::collect_subjects_graphs()
    const {
    const auto ok = [&](std::size_t index) { return exclusions.criterion_ok(index); };
    const auto nodes = names_passing(table.criteria, ok);
    std::map<std::string, engine::Graph> graphs;
    for (const auto& subject : table.subjects) {
        if (!exclusions.subject_ok(subject.index)) continue;
        auto row = subject_row(subject.name);
        if (!row) {
            return tl::unexpected(fmt::format("Can't load subject data for '{}'", subject.name));
        }
        if (present_count(*row) < 2 || row->size() > nodes.size()) {
            return tl::unexpected(fmt::format(
                "Cant construct graph for subject '{}' from les than two nodes", subject.name));
        }
        graphs.insert_or_assign(subject.name, line_graph(subject.name, nodes, *row));
    }
    return graphs;
}

tl::expected<AnalysisOutput, std::string> Analysis::set_default_output(
    const engine::TableArgs& args) const {
    const auto criterion_ok = [&](std::size_t index) { return exclusions.criterion_ok(index); };
    const auto subject_ok = [&](std::size_t index) { return exclusions.subject_ok(index); };
    AnalysisOutput output;
    output.name = table.name;
    for (const auto& criterion : table.criteria) {
        if (criterion_ok(criterion.index)) {
            output.criteria_potentials.emplace_back(criterion.name, criterion.potential);
        }
    }
    for (const auto& subject : table.subjects) {
        if (subject_ok(subject.index)) {
            output.subjects_potentials.emplace_back(subject.name, subject.potential);
        }
    }
    if (!args.by_subjects) {
        auto graphs = collect_criteria_graphs();
        if (!graphs) return tl::unexpected(std::move(graphs.error()));
        output.criteria_graphs = std::move(*graphs);
    }
    if (!args.by_criteria) {
        auto graphs = collect_subjects_graphs();
        if (!graphs) return tl::unexpected(std::move(graphs.error()));
        output.subjects_graphs = std::move(*graphs);
    }
    output.criteria_input_weights = default_initial_criteria_weights();
    output.criteria_weights = output.criteria_input_weights;
    output.subjects_input_weights = default_initial_subjects_weights();
    output.subjects_weights = output.subjects_input_weights;
    output.saved_path = std::string();
    return output;
}

NamedValues Analysis::default_initial_criteria_weights() const {
    return initial_weights(table.criteria,
                           [&](std::size_t index) { return exclusions.criterion_ok(index); });
}

NamedValues Analysis::default_initial_subjects_weights() const {
    return initial_weights(table.subjects,
                           [&](std::size_t index) { return exclusions.subject_ok(index); });
}

NamedValues Analysis::initialize_criteria_weights() const {
    return ones(table.criteria, [&](std::size_t index) { return exclusions.criterion_ok(index); });
}

NamedValues Analysis::initialize_subjects_weights() const {
    return ones(table.subjects, [&](std::size_t index) { return exclusions.subject_ok(index); });
}

FlowNorms Analysis::set_criteria_flow_norm(const engine::TableArgs& args,
                                           const TableFlowNorm& table_flow_norm) const {
    return flow_norms(
        table.criteria, [&](std::size_t index) { return exclusions.criterion_ok(index); }, args,
        table_flow_norm.criteria);
}

FlowNorms Analysis::set_subjects_flow_norm(const engine::TableArgs& args,
                                           const TableFlowNorm& table_flow_norm) const {
    return flow_norms(
        table.subjects, [&](std::size_t index) { return exclusions.subject_ok(index); }, args,
        table_flow_norm.subjects);
}

}  // namespace table
