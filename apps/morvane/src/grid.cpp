/*
 * Builds the displayed grid from the Morvane state: rows for subjects and columns for criteria,
 * each with a weight text from the last output. When there is output with weights and sorting is
 * on, rows and columns follow the weights; otherwise they follow the state's own order. cell_of
 * then gives each subject and column cell its text and kind. It marks cells with no value and
 * cells the file excluded, and it works out whether a value is included through its subject,
 * criterion and cell.
 */
#include "morvane/grid.hpp"

#include <unordered_map>

#include "my/numbers.hpp"
#include "table/weight_reports.hpp"

namespace morvane {

namespace {

using Weights = table::NamedValues;

// Takes the weights by value so sorting leaves the output untouched. The flag passed to
// sort_by_weight is true only for SortOutput.
std::vector<std::string> sorted_names(Weights weights, SortOrder order) {
    table::sort_by_weight(weights, order == SortOrder::SortOutput);
    std::vector<std::string> names;
    names.reserve(weights.size());
    for (auto& [name, weight] : weights) names.push_back(std::move(name));
    return names;
}

template <typename Entity>
std::vector<std::string> display_order(const Morvane& state, const std::vector<Entity>& entities,
                                       const Weights* weights) {
    // Falls back to the entities' own order when there is no output, its weights are empty, or
    // sorting is off. In sorted order the names come only from the weights, so an entity the
    // output did not weigh is not listed.
    if (weights != nullptr && !weights->empty() && state.sort_rovude != SortOrder::NoSort) {
        return sorted_names(*weights, state.sort_rovude);
    }
    std::vector<std::string> names;
    names.reserve(entities.size());
    for (const Entity& entity : entities) names.push_back(entity.name);
    return names;
}

// Null weights give an empty map. For a duplicate name, emplace keeps the first weight.
std::unordered_map<std::string, double> by_name(const Weights* weights) {
    std::unordered_map<std::string, double> map;
    if (weights == nullptr) return map;
    for (const auto& [name, weight] : *weights) map.emplace(name, weight);
    return map;
}

// Gives empty text when no output exists, "-" for a name the output did not weigh, and otherwise
// the formatted weight.
std::string shown_weight(const std::unordered_map<std::string, double>& weights,
                         const std::string& name, bool has_weights) {
    if (!has_weights) return {};
    const auto entry = weights.find(name);
    return entry == weights.end() ? "-" : weight_text(entry->second);
}

}  // namespace

std::string weight_text(double weight) { return my::fixed(my::round_to(weight, 4), 4); }

Grid grid_of(const Morvane& state) {
    const auto& output = state.last_output;
    const Weights* subject_weights = output ? &output->subjects_weights : nullptr;
    const Weights* criterion_weights = output ? &output->criteria_weights : nullptr;

    Grid grid;
    grid.has_weights = output.has_value();
    grid.subjects_weighed = state.subjects_weighed;
    grid.criteria_weighed = state.criteria_weighed;

    const auto subject_weight = by_name(subject_weights);
    for (auto& name : display_order(state, state.subjects, subject_weights)) {
        std::string weight = shown_weight(subject_weight, name, grid.has_weights);
        grid.rows.push_back({std::move(name), std::move(weight)});
    }

    // Maps names to the state's criterion index, so a column reached through the sorted weights
    // still reads its values from the right criterion. A name with no criterion keeps the column's
    // default index.
    std::unordered_map<std::string, std::size_t> criterion_index;
    for (const auto& criterion : state.criteria) {
        criterion_index.emplace(criterion.name, criterion.index);
    }
    const auto criterion_weight = by_name(criterion_weights);
    for (auto& name : display_order(state, state.criteria, criterion_weights)) {
        GridColumn column;
        if (auto entry = criterion_index.find(name); entry != criterion_index.end()) {
            column.index = entry->second;
        }
        column.weight = shown_weight(criterion_weight, name, grid.has_weights);
        column.name = std::move(name);
        grid.columns.push_back(std::move(column));
    }
    return grid;
}

GridCell cell_of(const Morvane& state, const std::string& subject, const GridColumn& column) {
    const auto value = state.value_at(subject, column.index);
    // A cell with no value shows "*" and is never included.
    if (!value) return {CellKind::Missing, "*", false};
    GridCell cell;
    cell.text = my::fixed(*value, 2);
    // A value the file excluded keeps its text but returns before the inclusion checks.
    if (state.file_excluded_cells.contains({subject, column.name})) {
        cell.kind = CellKind::FileExcluded;
        return cell;
    }
    cell.kind = CellKind::Value;
    cell.included = state.subject_is_included(subject) &&
                    state.criterion_is_included(column.name) &&
                    state.cell_is_included(subject, column.name);
    return cell;
}

}  // namespace morvane
