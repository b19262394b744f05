// The table while its file is read: the builder collects names, values and exclusions by
// name, in declaration order, and turns them into the table model.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <tsl/ordered_map.h>
#include <tl/expected.hpp>

#include "engine/graph.hpp"
#include "engine/table_arg_parser.hpp"
#include "table/table.hpp"

namespace table {

using CellName = std::pair<std::string, std::string>;  // (subject name, criterion name)

// The table while its file is read. Invariant: the index of every subject (criterion) is its
// position in declaration order, and the next index is their number.
struct TableBuilder {
    std::string name;
    tsl::ordered_map<std::string, Subject> subjects;
    tsl::ordered_map<std::string, Criterion> criteria;
    std::map<std::string, Values> subject_rows;
    std::map<std::string, Values> criterion_columns;
    std::map<std::string, engine::Graph> criteria_graphs;
    std::map<std::string, engine::Graph> subjects_graphs;
    std::set<std::string> excluded_subjects;
    std::set<std::string> excluded_criteria;
    std::set<CellName> excluded_cells;
    std::uint64_t next_subject_index = 0;
    std::uint64_t next_criterion_index = 0;

    // Appends the subject with the next index. Fails with kDuplicateName, the builder
    // unchanged.
    tl::expected<void, std::string> add_subject(Subject subject);
    // Appends the criterion with the next index. Fails with kDuplicateName.
    tl::expected<void, std::string> add_criterion(Criterion criterion);

    // Every cell must name a subject and a criterion of the table: fails with
    // kProblemParsingCellSubject or kProblemParsingCellCriterion for the first wrong cell in
    // (subject, criterion) order.
    tl::expected<void, std::string> test_cells(const std::set<CellName>& cells) const;

    // Replaces the exclusions of each kind whose list `args` holds (an absent list keeps the
    // table file's). With self-duality one list serves both kinds, and two given lists must
    // be equal (kArgExclusionsMustBeEqual, after kExclusionsDiffer on standard error). Names
    // are checked against the table (kProblemParsingName, the cell messages of test_cells);
    // cell texts are split where they name a cell of the table, so names may hold commas and
    // parentheses. Replacements made before a failing step stay.
    tl::expected<void, std::string> parse_excluded_args(const engine::TableArgs& args);

    // The table model, exclusions turned into indices. Fails with kSubjectNotFound or
    // kCriterionNotFound for an excluded name the table does not have (the first in name
    // order).
    tl::expected<TableData, std::string> build_table_data() &&;
};

// A table file read: the builder and the file's per-name flow norms.
struct TableFile {
    TableBuilder builder;
    TableFlowNorm flow_norm;
};

}  // namespace table
