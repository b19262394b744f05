#include "table/table.hpp"

#include <fmt/format.h>

namespace table {

namespace {

template <typename Entity>
std::vector<std::string> names_of(const std::vector<Entity>& entities) {
    std::vector<std::string> names;
    names.reserve(entities.size());
    for (const auto& entity : entities) names.push_back(entity.name);
    return names;
}

}  // namespace

engine::Graph line_graph(std::string name, const std::vector<std::string>& node_names,
                         const Values& values) {
    engine::Graph graph;
    graph.name = std::move(name);
    graph.nodes.reserve(node_names.size());
    for (std::size_t i = 0; i < node_names.size(); ++i) {
        graph.nodes.push_back(engine::Node{.name = node_names[i], .idx = i});
    }
    const std::size_t n = values.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!values[i]) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!values[j]) continue;
            graph.arcs.push_back(engine::Arc{
                .idx = graph.arcs.size(), .head = i, .tail = j, .flow = *values[i] - *values[j]});
        }
    }
    return graph;
}

tl::expected<engine::Graph, std::string> TableData::load_individual_criterion_graph(
    std::size_t index) const {
    if (index >= criteria.size()) {
        return tl::unexpected(fmt::format(
            "Can't get criteria in 'load_individual_criterion_graph()' because index: '{}' is "
            "out of range. Max index is: '{}'",
            index, static_cast<long long>(criteria.size()) - 1));
    }
    const auto& criterion = criteria[index];
    const auto column = criterion_columns.find(criterion.name);
    const std::size_t held = column == criterion_columns.end() ? 0 : column->second.size();
    if (held != subjects.size()) {
        return tl::unexpected(
            fmt::format("Column of criterion '{}' holds {} values for {} subjects", criterion.name,
                        held, subjects.size()));
    }
    return line_graph(criterion.name, names_of(subjects), held == 0 ? Values{} : column->second);
}

tl::expected<engine::Graph, std::string> TableData::load_individual_subject_graph(
    std::size_t index) const {
    if (index >= subjects.size()) {
        return tl::unexpected(fmt::format(
            "Can't get subject in 'load_individual_subject_graph()' because index: '{}' is out "
            "of range. Max index is: '{}'",
            index, static_cast<long long>(subjects.size()) - 1));
    }
    const auto& subject = subjects[index];
    const auto row = subject_rows.find(subject.name);
    const std::size_t held = row == subject_rows.end() ? 0 : row->second.size();
    if (held != criteria.size()) {
        return tl::unexpected(fmt::format("Row of subject '{}' holds {} values for {} criteria",
                                          subject.name, held, criteria.size()));
    }
    return line_graph(subject.name, names_of(criteria), held == 0 ? Values{} : row->second);
}

tl::expected<void, std::string> TableData::collect_criteria_graphs() {
    for (std::size_t index = 0; index < criteria.size(); ++index) {
        auto graph = load_individual_criterion_graph(index);
        if (!graph) return tl::unexpected(std::move(graph.error()));
        criteria_graphs.insert_or_assign(criteria[index].name, std::move(*graph));
    }
    return {};
}

tl::expected<void, std::string> TableData::collect_subjects_graphs() {
    for (std::size_t index = 0; index < subjects.size(); ++index) {
        auto graph = load_individual_subject_graph(index);
        if (!graph) return tl::unexpected(std::move(graph.error()));
        subjects_graphs.insert_or_assign(subjects[index].name, std::move(*graph));
    }
    return {};
}

}  // namespace table
