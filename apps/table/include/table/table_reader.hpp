// Reading a table file into a TableBuilder: the sectioned text form (".txt"), the
// spreadsheet form (".csv", ";"-separated), the dispatch by extension, and the builder that
// collects names, values and exclusions by name and turns them into the table model.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>
#include <tl/expected.hpp>

#include "engine/graph.hpp"
#include "engine/table_arg_parser.hpp"
#include "my/strings.hpp"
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

    // Appends the subject with the next index. Fails with "Duplicate subject: '{}'", the
    // builder unchanged.
    tl::expected<void, std::string> add_subject(Subject subject);
    // Appends the criterion with the next index. Fails with "Duplicate criterion: '{}'".
    tl::expected<void, std::string> add_criterion(Criterion criterion);

    // Every cell must name a subject and a criterion of the table: fails with "[PARSE ERROR]
    // Problem parsing subject: '{}' in cell" or "[PARSE ERROR] Problem parsing criterion:
    // '{}' in cell" for the first wrong cell in (subject, criterion) order.
    tl::expected<void, std::string> test_cells(const std::set<CellName>& cells) const;

    // Replaces the exclusions of each kind whose list `args` holds (an absent list keeps the
    // table file's). With self-duality one list serves both kinds, and two given lists must
    // be equal ("Excluded subjects and excluded criteria must be equal. For self-duality you
    // may use one of them", after a line on standard error). Names are checked against the
    // table ("[PARSE ERROR] Problem parsing criterion '{}'", "... subject '{}'", the cell
    // messages); cell texts are split where they name a cell of the table, so names may hold
    // commas and parentheses. Replacements made before a failing step stay.
    tl::expected<void, std::string> parse_excluded_args(const engine::TableArgs& args);

    // The table model, exclusions turned into indices. Fails with "[BUILD ERROR] Subject '{}'
    // not found" or "[BUILD ERROR] Criterion '{}' not found" for an excluded name the table
    // does not have (the first in name order).
    tl::expected<TableData, std::string> build_table_data() &&;
};

// A table file read: the builder and the file's per-name flow norms.
struct TableFile {
    TableBuilder builder;
    TableFlowNorm flow_norm;
};

// The sections of a table text file, after the input-file check. Fails with the check's
// message, "Could not read file: '{}'" when the file cannot be read or is not UTF-8, or the
// section syntax's message.
tl::expected<my::Sections, std::string> read_txt_data(const std::string& path);

// The table of a table text file's sections: [objects] first, then [data], [option],
// [project] and [exclude] (names compared after cleaning) in file order. Sets the base and
// x range of `args` from [option]; reads its self-duality flag for [exclude]. The first
// error ends the read without a table.
tl::expected<TableFile, std::string> txt_load_table_builder(const my::Sections& sections,
                                                            engine::TableArgs& args);

// Fails with "Rows with only separators: [n, ...]" naming (from 1) every record whose fields
// are all blank, or with the file's open error.
tl::expected<void, std::string> check_bad_rows(const std::string& path);

// The records of a table CSV file (";"-separated, strict), every field trimmed. Fails with
// the bad-row message, the open error (both after two lines on standard error), the
// input-file check's message, or a message naming a record that is not valid UTF-8 or has
// another number of fields than the first.
tl::expected<std::vector<std::vector<std::string>>, std::string> read_csv_file(
    const std::string& path);

// The table of a table CSV file's records: row 0 the table name and the criteria, column 0
// the subjects; a column (row) named "weight" or "flownorm" holds the subjects' (criteria's)
// weights or flow norms. Fails, after its lines on standard output, on an empty subject or
// criterion name or an empty weight cell; and on a weight that is not a number, a
// duplicate name, or a file without records.
tl::expected<TableFile, std::string> csv_load_table_builder(
    const std::vector<std::vector<std::string>>& rows);

// Reads `args.file` by its extension ("txt" or "csv", exact case). Any other extension only
// passes the input-file check; no extension reads nothing. Either gives an empty table.
tl::expected<TableFile, std::string> read_table_data(engine::TableArgs& args);

}  // namespace table
