/*
 * Reads a sectioned text table file into a TableBuilder plus file-level flow norms, and applies
 * option-section settings to the run arguments. read_txt_data checks the file, rejects unreadable
 * or non-UTF-8 text and splits it into sections. txt_load_table_builder then reads the objects
 * section first, so entities exist before any other section refers to them by position or name,
 * and afterwards dispatches every section by its cleaned name. Each section reader works on key =
 * value statements or on CSV records and stops at the first failure, returning its message; what
 * earlier statements applied to the builder stays applied.
 */
#include "table/table_text_reader.hpp"

#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/common_args.hpp"
#include "engine/file_checks.hpp"
#include "my/numbers.hpp"
#include "my/table.hpp"
#include "table/messages.hpp"

#include "builder_entities.hpp"
#include "csv_records.hpp"
#include "side.hpp"
#include "table_fields.hpp"

namespace table {

namespace {

// Adds one entity of the side for each name, in order.
template <typename Side>
tl::expected<void, std::string> add_named(TableBuilder& builder, std::vector<std::string> names) {
    for (auto& name : names) {
        auto added = add_entity<Side>(builder, typename Side::Entity{.name = std::move(name)});
        // Stops at the first entity add_entity refuses; names before it stay added.
        if (!added) return added;
    }
    return {};
}

// nth walks the ordered map in insertion order, so index 0 is the first declared name. Past the
// end it returns nullptr, which callers turn into their missing-entity messages.
template <typename Entity>
Entity* entity_at(tsl::ordered_map<std::string, Entity>& entities, std::size_t index) {
    if (index >= entities.size()) return nullptr;
    return &entities.nth(index).value();
}

// Renders names as {a, b} for error output, each through debug_text; std::set iterates sorted, so
// the order is lexicographic, not declaration order.
std::string set_form(const std::set<std::string>& names) {
    std::string text = "{";
    bool first = true;
    for (const auto& name : names) {
        if (!first) text += ", ";
        first = false;
        text += my::debug_text(name);
    }
    return text + "}";
}

struct Statement {
    std::string key;
    std::string value;
};

// Each line "key = value", split at its first '=' and cleaned; lines without '=' are skipped.
std::vector<Statement> statements_of(std::string_view content) {
    std::vector<Statement> statements;
    for (std::string_view line : my::split(content, '\n')) {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the first '=' splits, so a value may itself contain '=': for "a = b = c" the key
        // comes from "a " and the value from " b = c".
        statements.push_back(
            {my::clean_string(line.substr(0, equals)), my::clean_string(line.substr(equals + 1))});
    }
    return statements;
}

// Pieces are kept exactly as my::split yields them; no further cleaning is done here.
std::vector<std::string> pieces(std::string_view value) {
    std::vector<std::string> names;
    for (std::string_view piece : my::split(value, ',')) names.emplace_back(piece);
    return names;
}

// Subjects and criteria statements add names in order, and repeated statements append more. A key
// containing weight or norm fails the whole load, while any other unknown key is only printed to
// stdout and skipped.
tl::expected<void, std::string> read_objects(std::string_view content, TableBuilder& builder) {
    for (const auto& [key, value] : statements_of(content)) {
        if (key == "subjects") {
            if (auto added = add_named<SubjectsSide>(builder, pieces(value)); !added) return added;
        } else if (key == "criteria") {
            if (auto added = add_named<CriteriaSide>(builder, pieces(value)); !added) return added;
        } else if (key.find("weight") != std::string::npos ||
                   key.find("norm") != std::string::npos) {
            return tl::unexpected(fmt::format(kUnknownObjectsKey, key));
        } else {
            fmt::print(kUnknownObjectName, key);
        }
    }
    return {};
}

// The side's weights, in declaration order: every one must read as a number before any is
// set, and each needs an entity at its position.
template <typename Side>
tl::expected<void, std::string> read_weights(std::string_view value, TableBuilder& builder) {
    std::vector<double> weights;
    for (std::string_view piece : my::split(value, ',')) {
        auto weight = my::parse_real(piece);
        if (!weight) return tl::unexpected(std::string(Side::bad_weights));
        weights.push_back(*weight);
    }
    // Assignment starts only after every piece parsed, so a bad number changes no weight. A
    // missing entity, though, fails after earlier positions were set: "0.5,2" with one declared
    // criterion sets its weight to 0.5, then fails at index 1.
    for (std::size_t k = 0; k < weights.size(); ++k) {
        auto* entity = entity_at(builder.*Side::builder_entities, k);
        if (entity == nullptr)
            return tl::unexpected(fmt::format(fmt::runtime(Side::missing_for_weight), k));
        entity->weight = weights[k];
    }
    return {};
}

// The side's flow norms, in declaration order, into `norms`, which then become the table's.
template <typename Side>
tl::expected<void, std::string> read_flow_norms(std::string_view value, TableBuilder& builder,
                                                FlowNormMap& norms, TableFlowNorm& flow_norm) {
    std::size_t k = 0;
    for (std::string_view piece : my::split(value, ',')) {
        // Each piece goes through read_reported, so this loop has no parse failure of its own; k
        // counts pieces to match them to declared entities.
        Value norm = read_reported(piece);
        const auto* entity = entity_at(builder.*Side::builder_entities, k);
        if (entity == nullptr) return tl::unexpected(fmt::format(fmt::runtime(Side::missing), k));
        // Keyed by name, so a second statement for the same side overwrites the norms of the
        // positions it repeats and keeps the others.
        norms.insert_or_assign(entity->name, norm);
        ++k;
    }
    // The accumulated map is copied after every statement, so the table ends up holding every norm
    // seen for this side in the section.
    flow_norm.*Side::table_flow_norms = norms;
    return {};
}

tl::expected<void, std::string> read_option(std::string_view content, TableBuilder& builder,
                                            TableFlowNorm& flow_norm, engine::TableArgs& args) {
    // These maps live across all statements of the section, which lets repeated flow norm
    // statements accumulate.
    FlowNormMap subject_norms;
    FlowNormMap criterion_norms;
    // Unlike the objects section, an unrecognised key here fails the load.
    for (const auto& [key, value] : statements_of(content)) {
        // base and xrange overwrite the run's cosmetic arguments; a value that does not parse
        // fails with its own message.
        if (key == "base") {
            auto base = my::parse_real(value);
            if (!base) return tl::unexpected(std::string(kInvalidBase));
            args.cosmetics.base = *base;
        } else if (key == "xrange") {
            auto range = engine::parse_pair(value);
            if (!range) return tl::unexpected(std::string(kInvalidXrange));
            args.cosmetics.xrange = *range;
        } else if (key == "subjects_weights") {
            if (auto read = read_weights<SubjectsSide>(value, builder); !read) return read;
        } else if (key == "criteria_weights") {
            if (auto read = read_weights<CriteriaSide>(value, builder); !read) return read;
        } else if (key == "subjects_flow_norm") {
            auto read = read_flow_norms<SubjectsSide>(value, builder, subject_norms, flow_norm);
            if (!read) return read;
        } else if (key == "criteria_flow_norm") {
            auto read = read_flow_norms<CriteriaSide>(value, builder, criterion_norms, flow_norm);
            if (!read) return read;
        } else {
            return tl::unexpected(fmt::format(kUnknownOption, key));
        }
    }
    return {};
}

tl::expected<void, std::string> read_exclude(std::string_view content, TableBuilder& builder,
                                             const engine::TableArgs& args) {
    for (const auto& [key, value] : statements_of(content)) {
        if (key == "subjects") {
            if (auto set = set_excluded<SubjectsSide>(builder, pieces(value)); !set) return set;
        } else if (key == "criteria") {
            if (auto set = set_excluded<CriteriaSide>(builder, pieces(value)); !set) return set;
        } else if (key == "cells") {
            // Pairs are split using known_cell(builder) and checked by test_cells. They then
            // replace any cells set by an earlier cells statement, and duplicate pairs collapse in
            // the std::set.
            auto pairs = engine::split_arg_to_pairs(value, known_cell(builder));
            if (!pairs) return tl::unexpected(fmt::format(kBadExcludedCells, pairs.error()));
            std::set<CellName> cells(pairs->begin(), pairs->end());
            if (auto tested = builder.test_cells(cells); !tested) return tested;
            builder.excluded_cells = std::move(cells);
        } else {
            return tl::unexpected(std::string(kUnknownExclusion));
        }
    }
    // Self-duality needs the same exclusions on both sides. One empty side copies the other and
    // two empty sides pass. Two different non-empty sets are printed to stderr before the load
    // fails.
    if (args.self_duality) {
        auto& subjects = builder.excluded_subjects;
        auto& criteria = builder.excluded_criteria;
        if (!criteria.empty() && subjects.empty()) {
            subjects = criteria;
        } else if (!subjects.empty() && criteria.empty()) {
            criteria = subjects;
        } else if (!subjects.empty() && subjects != criteria) {
            fmt::print(stderr, kExclusionsDiffer, set_form(subjects), set_form(criteria));
            return tl::unexpected(std::string(kFileExclusionsMustBeEqual));
        }
    }
    return {};
}

// Row r gives the values of the subject declared at position r, and column c of the transposed
// rows gives those of criterion c. Rows are read with read_reported and columns with read_value.
tl::expected<void, std::string> read_data(std::string_view content, TableBuilder& builder) {
    auto records = csv_records(content, ',');
    if (!records) return tl::unexpected(fmt::format(kDataFault, records.error()));
    if (records->empty()) return tl::unexpected(std::string(kNoRecords));
    if (auto checked = check_records(*records); !checked) {
        return tl::unexpected(fmt::format(kDataFault, checked.error()));
    }
    // Nothing is stored until both passes succeed, so a failure leaves the builder's existing rows
    // and columns as they were.
    const auto rows = trimmed(std::move(*records));
    std::map<std::string, Values> subject_rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Subject* subject = entity_at(builder.subjects, r);
        // More rows than declared subjects fails here. This message is wrapped in
        // kCalledFromLoadTableData; the criterion one below is not.
        if (subject == nullptr) {
            return tl::unexpected(fmt::format(kCalledFromLoadTableData,
                                              fmt::format(fmt::runtime(SubjectsSide::missing), r)));
        }
        Values values;
        for (const auto& field : rows[r]) values.push_back(read_reported(field));
        subject_rows.insert_or_assign(subject->name, std::move(values));
    }
    std::map<std::string, Values> criterion_columns;
    const auto columns = my::transpose(rows);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Criterion* criterion = entity_at(builder.criteria, c);
        if (criterion == nullptr) {
            return tl::unexpected(fmt::format(fmt::runtime(CriteriaSide::missing), c));
        }
        Values values;
        for (const auto& field : columns[c]) values.push_back(read_value(field));
        criterion_columns.insert_or_assign(criterion->name, std::move(values));
    }
    builder.subject_rows = std::move(subject_rows);
    builder.criterion_columns = std::move(criterion_columns);
    return {};
}

}  // namespace

tl::expected<my::Sections, std::string> read_txt_data(const std::string& path) {
    // A missing file returns the presence check's own message; read and UTF-8 failures both give
    // kCouldNotReadFile with the path.
    if (auto present = engine::check_file_presence(path); !present) {
        return tl::unexpected(std::move(present.error()));
    }
    auto text = read_file_text(path);
    if (!text || !my::is_valid_utf8(*text)) {
        return tl::unexpected(fmt::format(kCouldNotReadFile, path));
    }
    return my::parse_sections(*text);
}

tl::expected<TableFile, std::string> txt_load_table_builder(const my::Sections& sections,
                                                            engine::TableArgs& args) {
    TableFile file;
    // objects is read before the loop wherever it sits in the file, since weights, norms,
    // exclusions and data all address entities by position or name.
    if (const std::string* objects = sections.find("objects")) {
        if (auto read = read_objects(*objects, file.builder); !read) {
            return tl::unexpected(std::move(read.error()));
        }
    }
    for (const auto& [section, content] : sections.entries()) {
        const std::string name = my::clean_string(section);
        // A default expected<void> holds success, so objects, project and any unrecognised section
        // pass the check below without error.
        tl::expected<void, std::string> read;
        if (name == "data") {
            read = read_data(content, file.builder);
        } else if (name == "option") {
            read = read_option(content, file.builder, file.flow_norm, args);
        } else if (name == "project") {
            // The project name is everything after the first '=', trimmed; a project section
            // without '=' leaves the name unchanged.
            const auto equals = content.find('=');
            if (equals != std::string::npos) {
                file.builder.name =
                    std::string(my::trim(std::string_view(content).substr(equals + 1)));
            }
        } else if (name == "exclude") {
            read = read_exclude(content, file.builder, args);
        }
        if (!read) return tl::unexpected(std::move(read.error()));
    }
    return file;
}

}  // namespace table
