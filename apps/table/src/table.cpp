/*
 * Turns each entity's line of values in a TableData into a graph whose nodes are the entities
 * across and whose arcs join every pair of present values. full_line finds the entity's line and
 * checks that it holds one value per entity across, full_graph passes that line to line_graph, and
 * collect_full_graphs stores one graph per entity while check_full_lines only runs the checks.
 * Each Side type picks, through member pointers, the entity list, lines map, graph map and
 * messages, so criteria and subjects share one code path.
 */
#include "table/table.hpp"

#include <fmt/format.h>

#include "side.hpp"

namespace table {

namespace {

// Keeps the entities' order, so name i of the result becomes the node with idx i in line_graph.
template <typename Entity>
std::vector<std::string> names_of(const std::vector<Entity>& entities) {
    std::vector<std::string> names;
    names.reserve(entities.size());
    for (const auto& entity : entities) names.push_back(entity.name);
    return names;
}

// The entity's whole line, over every entity across; fails for an index past the last
// entity, and when the table gave no full line for it.
template <typename Side>
tl::expected<const Values*, std::string> full_line(const TableData& table, std::size_t index) {
    const auto& entities = table.*Side::entities;
    const auto& across = table.*Side::Across::entities;
    if (index >= entities.size()) {
        // The last valid index is computed as a signed number, so an empty list reports -1 instead
        // of wrapping to a huge unsigned value.
        return tl::unexpected(fmt::format(fmt::runtime(Side::out_of_range), index,
                                          static_cast<long long>(entities.size()) - 1));
    }
    const auto& entity = entities[index];
    const auto& lines = table.*Side::lines;
    const auto line = lines.find(entity.name);
    // An entity with no entry in the lines map counts as holding zero values, so it passes only
    // when there are no entities across.
    const std::size_t held = line == lines.end() ? 0 : line->second.size();
    if (held != across.size()) {
        return tl::unexpected(
            fmt::format(fmt::runtime(Side::short_line), entity.name, held, across.size()));
    }
    // With nothing across and no stored line, the pointer goes to this static empty Values, which
    // outlives the call, because there is no map entry to point at.
    static const Values kNone;
    return held == 0 ? &kNone : &line->second;
}

// The graph of the entity's whole line over every entity across, no exclusion applied.
template <typename Side>
tl::expected<engine::Graph, std::string> full_graph(const TableData& table, std::size_t index) {
    const auto line = full_line<Side>(table, index);
    if (!line) return tl::unexpected(std::move(line.error()));
    return line_graph((table.*Side::entities)[index].name, names_of(table.*Side::Across::entities),
                      **line);
}

// Stops at the first entity whose line fails; graphs stored for earlier entities stay in the map.
template <typename Side>
tl::expected<void, std::string> collect_full_graphs(TableData& table) {
    const auto& entities = table.*Side::entities;
    for (std::size_t index = 0; index < entities.size(); ++index) {
        auto graph = full_graph<Side>(table, index);
        if (!graph) return tl::unexpected(std::move(graph.error()));
        (table.*Side::full_graphs).insert_or_assign(entities[index].name, std::move(*graph));
    }
    return {};
}

template <typename Side>
tl::expected<void, std::string> check_full_lines(const TableData& table) {
    for (std::size_t index = 0; index < (table.*Side::entities).size(); ++index) {
        if (auto line = full_line<Side>(table, index); !line) {
            return tl::unexpected(std::move(line.error()));
        }
    }
    return {};
}

}  // namespace

// One node per name, with idx equal to its position; one arc for each pair i < j whose values are
// both present, with head i, tail j and flow values[i] - values[j]. For example, values {3,
// missing, 1} give a single arc from 0 to 2 with flow 2. The `i + 1 < n` test keeps n = 0 from
// underflowing, and fewer than two values give no arcs.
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

// Builds the graph afresh on each call from the full line, with no exclusion applied, and stores
// nothing.
tl::expected<engine::Graph, std::string> TableData::load_individual_criterion_graph(
    std::size_t index) const {
    return full_graph<CriteriaSide>(*this, index);
}

tl::expected<engine::Graph, std::string> TableData::load_individual_subject_graph(
    std::size_t index) const {
    return full_graph<SubjectsSide>(*this, index);
}

tl::expected<void, std::string> TableData::collect_criteria_graphs() {
    return collect_full_graphs<CriteriaSide>(*this);
}

tl::expected<void, std::string> TableData::collect_subjects_graphs() {
    return collect_full_graphs<SubjectsSide>(*this);
}

tl::expected<void, std::string> TableData::check_criteria_lines() const {
    return check_full_lines<CriteriaSide>(*this);
}

tl::expected<void, std::string> TableData::check_subjects_lines() const {
    return check_full_lines<SubjectsSide>(*this);
}

}  // namespace table
