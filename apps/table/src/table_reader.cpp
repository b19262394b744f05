#include "table/table_reader.hpp"

#include <cerrno>
#include <filesystem>

#include <fmt/format.h>

#include "engine/common_args.hpp"
#include "engine/file_checks.hpp"
#include "my/files.hpp"
#include "my/numbers.hpp"
#include "my/table.hpp"
#include "table/messages.hpp"

#include "csv_records.hpp"
#include "side.hpp"

namespace table {

namespace {

tl::expected<void, std::string> fail(std::string message) {
    return tl::unexpected(std::move(message));
}

// --- builder helpers -------------------------------------------------------------------

template <typename Side>
tl::expected<void, std::string> add_entity(TableBuilder& builder, typename Side::Entity entity) {
    auto& entities = builder.*Side::builder_entities;
    if (entities.contains(entity.name)) {
        return fail(fmt::format(kDuplicateName, Side::singular, entity.name));
    }
    entity.index = (builder.*Side::next_index)++;
    std::string key = entity.name;
    entities.emplace(std::move(key), std::move(entity));
    return {};
}

// Adds one entity of the side for each name, in order.
template <typename Side>
tl::expected<void, std::string> add_named(TableBuilder& builder, std::vector<std::string> names) {
    for (auto& name : names) {
        auto added = add_entity<Side>(builder, typename Side::Entity{.name = std::move(name)});
        if (!added) return added;
    }
    return {};
}

template <typename Entity>
Entity* entity_at(tsl::ordered_map<std::string, Entity>& entities, std::size_t index) {
    if (index >= entities.size()) return nullptr;
    return &entities.nth(index).value();
}

// The side's exclusions become `names`, each of which must name one of its entities.
template <typename Side>
tl::expected<void, std::string> set_excluded(TableBuilder& builder,
                                             const std::vector<std::string>& names) {
    std::set<std::string> set(names.begin(), names.end());
    for (const auto& name : set) {
        if (!(builder.*Side::builder_entities).contains(name)) {
            return fail(fmt::format(kProblemParsingName, Side::singular, name));
        }
    }
    builder.*Side::excluded = std::move(set);
    return {};
}

// Lets cell texts be read against the table's own names, which may hold commas and
// parentheses.
engine::CellNameTest known_cell(const TableBuilder& builder) {
    return [&builder](const std::string& subject, const std::string& criterion) {
        return builder.subjects.contains(subject) && builder.criteria.contains(criterion);
    };
}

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
    std::set<std::size_t> indices;
    for (const auto& name : builder.*Side::excluded) {
        auto index = index_of<Side>(builder, name);
        if (!index) return tl::unexpected(std::move(index.error()));
        indices.insert(*index);
    }
    return indices;
}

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

// --- number fields ---------------------------------------------------------------------

// A value field: "*" and any text that is not a real are missing values.
Value read_value(std::string_view field) {
    if (field == "*") return std::nullopt;
    return my::parse_real(field);
}

// A value or flow-norm field whose fault is reported on standard error.
Value read_reported(std::string_view field) {
    if (field == "*") return std::nullopt;
    auto value = my::parse_real(field);
    if (!value) fmt::print(stderr, kReadingInput, my::real_fault(field));
    return value;
}

// --- CSV records -----------------------------------------------------------------------

bool all_blank(const Record& record) {
    for (const auto& field : record) {
        if (!my::trim(field).empty()) return false;
    }
    return true;
}

bool record_is_utf8(const Record& record) {
    for (const auto& field : record) {
        if (!my::is_valid_utf8(field)) return false;
    }
    return true;
}

// The first record that is not valid UTF-8 or whose length differs from the first record's.
tl::expected<void, std::string> check_records(const std::vector<Record>& records) {
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!record_is_utf8(records[r])) {
            return fail(fmt::format(kRecordNotUtf8, r + 1));
        }
        if (records[r].size() != records.front().size()) {
            return fail(
                fmt::format(kRecordLength, r + 1, records[r].size(), records.front().size()));
        }
    }
    return {};
}

std::vector<Record> trimmed(std::vector<Record> records) {
    for (auto& record : records) {
        for (auto& field : record) field = std::string(my::trim(field));
    }
    return records;
}

// The whole file, or the system's description of why it cannot be read.
tl::expected<std::string, std::string> read_file_text(const std::string& path) {
    auto text = my::read_whole_file(path);
    if (!text) return tl::unexpected(text.error().text());
    return std::move(*text);
}

// --- table text file -------------------------------------------------------------------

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
        statements.push_back(
            {my::clean_string(line.substr(0, equals)), my::clean_string(line.substr(equals + 1))});
    }
    return statements;
}

std::vector<std::string> pieces(std::string_view value) {
    std::vector<std::string> names;
    for (std::string_view piece : my::split(value, ',')) names.emplace_back(piece);
    return names;
}

tl::expected<void, std::string> read_objects(std::string_view content, TableBuilder& builder) {
    for (const auto& [key, value] : statements_of(content)) {
        if (key == "subjects") {
            if (auto added = add_named<SubjectsSide>(builder, pieces(value)); !added) return added;
        } else if (key == "criteria") {
            if (auto added = add_named<CriteriaSide>(builder, pieces(value)); !added) return added;
        } else if (key.find("weight") != std::string::npos ||
                   key.find("norm") != std::string::npos) {
            return fail(fmt::format(kUnknownObjectsKey, key));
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
        if (!weight) return fail(std::string(Side::bad_weights));
        weights.push_back(*weight);
    }
    for (std::size_t k = 0; k < weights.size(); ++k) {
        auto* entity = entity_at(builder.*Side::builder_entities, k);
        if (entity == nullptr) return fail(fmt::format(fmt::runtime(Side::missing_for_weight), k));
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
        Value norm = read_reported(piece);
        const auto* entity = entity_at(builder.*Side::builder_entities, k);
        if (entity == nullptr) return fail(fmt::format(fmt::runtime(Side::missing), k));
        norms.insert_or_assign(entity->name, norm);
        ++k;
    }
    flow_norm.*Side::table_flow_norms = norms;
    return {};
}

tl::expected<void, std::string> read_option(std::string_view content, TableBuilder& builder,
                                            TableFlowNorm& flow_norm, engine::TableArgs& args) {
    FlowNormMap subject_norms;
    FlowNormMap criterion_norms;
    for (const auto& [key, value] : statements_of(content)) {
        if (key == "base") {
            auto base = my::parse_real(value);
            if (!base) return fail(std::string(kInvalidBase));
            args.cosmetics.base = *base;
        } else if (key == "xrange") {
            auto range = engine::parse_pair(value);
            if (!range) return fail(std::string(kInvalidXrange));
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
            return fail(fmt::format(kUnknownOption, key));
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
            auto pairs = engine::split_arg_to_pairs(value, known_cell(builder));
            if (!pairs) return fail(fmt::format(kBadExcludedCells, pairs.error()));
            std::set<CellName> cells(pairs->begin(), pairs->end());
            if (auto tested = builder.test_cells(cells); !tested) return tested;
            builder.excluded_cells = std::move(cells);
        } else {
            return fail(std::string(kUnknownExclusion));
        }
    }
    if (args.self_duality) {
        auto& subjects = builder.excluded_subjects;
        auto& criteria = builder.excluded_criteria;
        if (!criteria.empty() && subjects.empty()) {
            subjects = criteria;
        } else if (!subjects.empty() && criteria.empty()) {
            criteria = subjects;
        } else if (!subjects.empty() && subjects != criteria) {
            fmt::print(stderr, kExclusionsDiffer, set_form(subjects), set_form(criteria));
            return fail(std::string(kFileExclusionsMustBeEqual));
        }
    }
    return {};
}

tl::expected<void, std::string> read_data(std::string_view content, TableBuilder& builder) {
    auto records = csv_records(content, ',');
    if (!records) return fail(fmt::format(kDataFault, records.error()));
    if (records->empty()) return fail(std::string(kNoRecords));
    if (auto checked = check_records(*records); !checked) {
        return fail(fmt::format(kDataFault, checked.error()));
    }
    const auto rows = trimmed(std::move(*records));
    std::map<std::string, Values> subject_rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Subject* subject = entity_at(builder.subjects, r);
        if (subject == nullptr) {
            return fail(fmt::format(kCalledFromLoadTableData,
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
            return fail(fmt::format(fmt::runtime(CriteriaSide::missing), c));
        }
        Values values;
        for (const auto& field : columns[c]) values.push_back(read_value(field));
        criterion_columns.insert_or_assign(criterion->name, std::move(values));
    }
    builder.subject_rows = std::move(subject_rows);
    builder.criterion_columns = std::move(criterion_columns);
    return {};
}

// --- table CSV file --------------------------------------------------------------------

// Position of the first entry named `name` after position 0.
std::optional<std::size_t> special_position(const Record& names, std::string_view name) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

tl::expected<double, std::string> csv_weight(const std::string& owner, const Record& line,
                                             std::size_t position) {
    const std::string& field = line[position];
    if (field.empty()) {
        const auto message = fmt::format(kEmptyWeightCell, owner, my::debug_list(line));
        fmt::print("\n {}\n\n", message);
        return tl::unexpected(message);
    }
    auto weight = my::parse_real(field);
    if (!weight) {
        fmt::print(stderr, kReadingInput, my::real_fault(field));
        return tl::unexpected(fmt::format(kWeightNotANumber, owner, field));
    }
    return *weight;
}

// The values of a line without its name entry and the special entries.
Values csv_values(const Record& line, std::optional<std::size_t> weight,
                  std::optional<std::size_t> flownorm) {
    Values values;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (i == weight || i == flownorm) continue;
        values.push_back(read_value(line[i]));
    }
    return values;
}

std::string empty_name(std::string_view kind) {
    auto message = fmt::format(kEmptyName, kind);
    fmt::print("\n {}\n\n", message);
    return message;
}

// One side's entities from the lines of a CSV table: its rows for the subjects, its columns
// for the criteria. The first line names what each position across holds; every other line
// starts with its entity's name. Lines named "weight" or "flownorm" belong to the other side;
// the positions so named give each entity its weight and flow norm.
template <typename Side>
tl::expected<void, std::string> load_csv_lines(const std::vector<Record>& lines, TableFile& file) {
    if (lines.empty()) return {};
    const auto weight_at = special_position(lines.front(), "weight");
    const auto flownorm_at = special_position(lines.front(), "flownorm");
    FlowNormMap norms;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Record& line = lines[i];
        if (line.empty()) continue;
        const std::string& name = line.front();
        if (name.empty()) return fail(empty_name(Side::singular));
        if (name == "weight" || name == "flownorm") continue;
        typename Side::Entity entity{.name = name};
        if (weight_at) {
            auto weight = csv_weight(name, line, *weight_at);
            if (!weight) return fail(std::move(weight.error()));
            entity.weight = *weight;
        }
        if (auto added = add_entity<Side>(file.builder, std::move(entity)); !added) return added;
        if (flownorm_at) norms.insert_or_assign(name, read_reported(line[*flownorm_at]));
        (file.builder.*Side::builder_lines)
            .insert_or_assign(name, csv_values(line, weight_at, flownorm_at));
    }
    file.flow_norm.*Side::table_flow_norms = std::move(norms);
    return {};
}

// The extension as the dispatch sees it: the part of the last path component after its last
// '.', none for a component that only starts with '.'; a final '/' does not end the name.
std::optional<std::string> extension_of(std::string_view file) {
    while (file.size() > 1 && file.back() == '/') file.remove_suffix(1);
    const std::string name = std::filesystem::path(std::string(file)).filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

// --- TableBuilder ------------------------------------------------------------------------

tl::expected<void, std::string> TableBuilder::add_subject(Subject subject) {
    return add_entity<SubjectsSide>(*this, std::move(subject));
}

tl::expected<void, std::string> TableBuilder::add_criterion(Criterion criterion) {
    return add_entity<CriteriaSide>(*this, std::move(criterion));
}

tl::expected<void, std::string> TableBuilder::test_cells(const std::set<CellName>& cells) const {
    for (const auto& [subject, criterion] : cells) {
        if (!subjects.contains(subject)) {
            return fail(fmt::format(kProblemParsingCellSubject, subject));
        }
        if (!criteria.contains(criterion)) {
            return fail(fmt::format(kProblemParsingCellCriterion, criterion));
        }
    }
    return {};
}

tl::expected<void, std::string> TableBuilder::parse_excluded_args(const engine::TableArgs& args) {
    if (args.self_duality) {
        if (args.excluded_criteria && args.excluded_subjects) {
            if (*args.excluded_criteria != *args.excluded_subjects) {
                fmt::print(stderr, kExclusionsDiffer, my::debug_list(*args.excluded_subjects),
                           my::debug_list(*args.excluded_criteria));
                return fail(std::string(kArgExclusionsMustBeEqual));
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
        const auto pairs =
            engine::split_string_vector_to_vector_of_pairs(*args.excluded_cells, known_cell(*this));
        std::set<CellName> cells(pairs.begin(), pairs.end());
        if (auto tested = test_cells(cells); !tested) return tested;
        excluded_cells = std::move(cells);
    }
    return {};
}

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
    for (auto& [key, subject] : subjects) data.subjects.push_back(subject);
    for (auto& [key, criterion] : criteria) data.criteria.push_back(criterion);
    data.subject_rows = std::move(subject_rows);
    data.criterion_columns = std::move(criterion_columns);
    data.criteria_graphs = std::move(criteria_graphs);
    data.subjects_graphs = std::move(subjects_graphs);
    data.exclusions = std::move(exclusions);
    data.subjects_number = data.subjects.size();
    data.criteria_number = data.criteria.size();
    return data;
}

// --- table text file -----------------------------------------------------------------------

tl::expected<my::Sections, std::string> read_txt_data(const std::string& path) {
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
    if (const std::string* objects = sections.find("objects")) {
        if (auto read = read_objects(*objects, file.builder); !read) {
            return tl::unexpected(std::move(read.error()));
        }
    }
    for (const auto& [section, content] : sections.entries()) {
        const std::string name = my::clean_string(section);
        tl::expected<void, std::string> read;
        if (name == "data") {
            read = read_data(content, file.builder);
        } else if (name == "option") {
            read = read_option(content, file.builder, file.flow_norm, args);
        } else if (name == "project") {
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

// --- table CSV file ------------------------------------------------------------------------

tl::expected<void, std::string> check_bad_rows(const std::string& path) {
    auto text = my::read_whole_file(path);
    // A folder opens like a file and yields no record; the presence check names it next.
    if (!text && text.error().number == EISDIR) return {};
    if (!text) return fail(text.error().text());
    auto records = csv_records(*text, ';');
    if (!records) return fail(std::move(records.error()));
    std::vector<std::size_t> blank;
    for (std::size_t r = 0; r < records->size(); ++r) {
        if (all_blank((*records)[r])) blank.push_back(r + 1);
    }
    if (blank.empty()) return {};
    return fail(fmt::format(kRowsOfSeparators, fmt::join(blank, ", ")));
}

tl::expected<std::vector<std::vector<std::string>>, std::string> read_csv_file(
    const std::string& path) {
    if (auto checked = check_bad_rows(path); !checked) {
        fmt::print(stderr, kCsvFileFault, path, checked.error());
        return tl::unexpected(std::move(checked.error()));
    }
    if (auto present = engine::check_file_presence(path); !present) {
        return tl::unexpected(std::move(present.error()));
    }
    auto text = read_file_text(path);
    if (!text) return tl::unexpected(std::move(text.error()));
    auto records = csv_records(*text, ';');
    if (!records) return tl::unexpected(std::move(records.error()));
    if (auto checked = check_records(*records); !checked) {
        return tl::unexpected(std::move(checked.error()));
    }
    return trimmed(std::move(*records));
}

tl::expected<TableFile, std::string> csv_load_table_builder(
    const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return tl::unexpected(std::string("No records in csv file"));
    if (auto checked = check_records(rows); !checked) {
        return tl::unexpected(std::move(checked.error()));
    }
    TableFile file;
    const Record& header = rows.front();
    file.builder.name = header.empty() ? std::string() : header.front();
    if (auto loaded = load_csv_lines<SubjectsSide>(rows, file); !loaded) {
        return tl::unexpected(std::move(loaded.error()));
    }
    if (auto loaded = load_csv_lines<CriteriaSide>(my::transpose(rows), file); !loaded) {
        return tl::unexpected(std::move(loaded.error()));
    }
    return file;
}

// --- dispatch ------------------------------------------------------------------------------

tl::expected<TableFile, std::string> read_table_data(engine::TableArgs& args) {
    const auto extension = extension_of(args.file);
    if (!extension) return TableFile{};
    if (*extension == "txt") {
        auto sections = read_txt_data(args.file);
        if (!sections) return tl::unexpected(std::move(sections.error()));
        return txt_load_table_builder(*sections, args);
    }
    if (*extension == "csv") {
        auto rows = read_csv_file(args.file);
        if (!rows) return tl::unexpected(std::move(rows.error()));
        return csv_load_table_builder(*rows);
    }
    if (auto present = engine::check_file_presence(args.file); !present) {
        return tl::unexpected(std::move(present.error()));
    }
    return TableFile{};
}

}  // namespace table
