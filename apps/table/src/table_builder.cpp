/*
 * Gathers a table's entities and exclusions and turns them into TableData. Entities arrive through
 * add_subject and add_criterion. parse_excluded_args reads the exclusion lists from the run's
 * arguments. build_table_data, callable only on an rvalue builder, then maps every excluded name
 * to the index stored for that entity and moves the builder's lines and graphs into the result.
 * Exclusions therefore have to be parsed after the entities are added and before the table is
 * built.
 */
#include "table/table_builder.hpp"

#include <utility>

#include <fmt/format.h>

#include "my/table.hpp"
#include "table/messages.hpp"

#include "builder_entities.hpp"
#include "side.hpp"

namespace table {

namespace {

// Returns the index recorded for the entity when it was added; a name that is not in the side's
// map fails with the side's not_found message.
template <typename Side>
tl::expected<std::size_t, std::string> index_of(const TableBuilder& builder,
                                                const std::string& name) {
    const auto& entities = builder.*Side::builder_entities;
    if (auto entity = entities.find(name); entity != entities.end()) return entity->second.index;
    return tl::unexpected(fmt::format(fmt::runtime(Side::not_found), name));
}

// The indices of the side's excluded entities.
template <typename Side>
tl::expected<std::set<std::size_t>, std::string> excluded_indices(const TableBuilder& builder) {
    // A set, so a name excluded twice yields one index; the first unknown name ends the whole
    // call.
    std::set<std::size_t> indices;
    for (const auto& name : builder.*Side::excluded) {
        auto index = index_of<Side>(builder, name);
        if (!index) return tl::unexpected(std::move(index.error()));
        indices.insert(*index);
    }
    return indices;
}

}  // namespace

tl::expected<void, std::string> TableBuilder::add_subject(Subject subject) {
    return add_entity<SubjectsSide>(*this, std::move(subject));
}

tl::expected<void, std::string> TableBuilder::add_criterion(Criterion criterion) {
    return add_entity<CriteriaSide>(*this, std::move(criterion));
}

// Checks the subject before the criterion of each cell and fails at the first name that is not
// known, so later cells are not checked.
tl::expected<void, std::string> TableBuilder::test_cells(const std::set<CellName>& cells) const {
    for (const auto& [subject, criterion] : cells) {
        if (!subjects.contains(subject)) {
            return tl::unexpected(fmt::format(kProblemParsingCellSubject, subject));
        }
        if (!criteria.contains(criterion)) {
            return tl::unexpected(fmt::format(kProblemParsingCellCriterion, criterion));
        }
    }
    return {};
}

tl::expected<void, std::string> TableBuilder::parse_excluded_args(const engine::TableArgs& args) {
    // Under self duality both sides must exclude the same entities. When both lists are given they
    // must be equal; when only one is given, it is copied into the other side's member.
    if (args.self_duality) {
        if (args.excluded_criteria && args.excluded_subjects) {
            if (*args.excluded_criteria != *args.excluded_subjects) {
                fmt::print(stderr, kExclusionsDiffer, my::debug_list(*args.excluded_subjects),
                           my::debug_list(*args.excluded_criteria));
                // Both lists are printed on standard error before the failure is returned.
                return tl::unexpected(std::string(kArgExclusionsMustBeEqual));
            }
        } else if (args.excluded_criteria) {
            excluded_subjects = {args.excluded_criteria->begin(), args.excluded_criteria->end()};
        } else if (args.excluded_subjects) {
            excluded_criteria = {args.excluded_subjects->begin(), args.excluded_subjects->end()};
        }
    }
    if (args.excluded_criteria) {
        if (auto set = set_excluded<CriteriaSide>(*this, *args.excluded_criteria); !set) return set;
    }
    if (args.excluded_subjects) {
        if (auto set = set_excluded<SubjectsSide>(*this, *args.excluded_subjects); !set) return set;
    }
    if (args.excluded_cells) {
        // Every cell is tested before any is stored, so a failing list leaves excluded_cells as it
        // was; building a set first drops repeated cells.
        const auto pairs =
            engine::split_string_vector_to_vector_of_pairs(*args.excluded_cells, known_cell(*this));
        std::set<CellName> cells(pairs.begin(), pairs.end());
        if (auto tested = test_cells(cells); !tested) return tested;
        excluded_cells = std::move(cells);
    }
    return {};
}

// Resolves the subject exclusions, then the criterion exclusions, then the cells; the first name
// that cannot be resolved returns an error and no TableData is built. Because the builder is an
// rvalue, its name, lines and graphs are moved out of it.
tl::expected<TableData, std::string> TableBuilder::build_table_data() && {
    TableExclusions exclusions;
    auto excluded_subject_indices = excluded_indices<SubjectsSide>(*this);
    if (!excluded_subject_indices) {
        return tl::unexpected(std::move(excluded_subject_indices.error()));
    }
    exclusions.subjects = std::move(*excluded_subject_indices);
    auto excluded_criterion_indices = excluded_indices<CriteriaSide>(*this);
    if (!excluded_criterion_indices) {
        return tl::unexpected(std::move(excluded_criterion_indices.error()));
    }
    exclusions.criteria = std::move(*excluded_criterion_indices);
    for (const auto& [subject, criterion] : excluded_cells) {
        auto s = index_of<SubjectsSide>(*this, subject);
        if (!s) return tl::unexpected(std::move(s.error()));
        auto c = index_of<CriteriaSide>(*this, criterion);
        if (!c) return tl::unexpected(std::move(c.error()));
        exclusions.cells.emplace(*s, *c);
    }
    TableData data;
    data.name = std::move(name);
    // Entities are copied in the maps' iteration order.
    for (auto& [key, subject] : subjects) data.subjects.push_back(subject);
    for (auto& [key, criterion] : criteria) data.criteria.push_back(criterion);
    data.subject_rows = std::move(subject_rows);
    data.criterion_columns = std::move(criterion_columns);
    data.criteria_graphs = std::move(criteria_graphs);
    data.subjects_graphs = std::move(subjects_graphs);
    data.exclusions = std::move(exclusions);
    // The counts are taken after the copies, so they match the entity vectors.
    data.subjects_number = data.subjects.size();
    data.criteria_number = data.criteria.size();
    return data;
}

}  // namespace table
