/*
 * Reads a semicolon-separated table file into a TableFile. read_csv_file rejects rows made only of
 * separators or blanks, checks that the file is present, then checks the encoding and the record
 * lengths before trimming the fields. csv_load_table_builder reads the subjects from the rows and
 * the criteria from the transposed rows, both through load_csv_lines. For each line that routine
 * adds an entity and its values to the builder and, where the header names the positions, sets its
 * weight and records its flow norm.
 */
#include "table/table_csv_reader.hpp"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/file_checks.hpp"
#include "my/files.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "my/table.hpp"
#include "table/messages.hpp"

#include "builder_entities.hpp"
#include "csv_records.hpp"
#include "side.hpp"
#include "table_fields.hpp"

namespace table {

namespace {

// Also true for a record with no fields, or one whose fields hold only white space.
bool all_blank(const Record& record) {
    for (const auto& field : record) {
        if (!my::trim(field).empty()) return false;
    }
    return true;
}

// Position of the first entry named `name` after position 0.
std::optional<std::size_t> special_position(const Record& names, std::string_view name) {
    // Position 0 holds the names column, so the search starts at 1; the first match wins.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

tl::expected<double, std::string> csv_weight(const std::string& owner, const Record& line,
                                             std::size_t position) {
    // Every record has the header's length, so a position taken from the header is always within
    // the line.
    const std::string& field = line[position];
    // An empty weight is printed on standard output and returned. A field that is not a number is
    // reported on standard error with its fault, and a different message is returned.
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
    // For example, header "T;a;weight;b" gives weight = 2, so the line "x;1;2;*" yields {1,
    // missing}.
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
    // Without lines nothing is added and the side's flow-norm map is left untouched.
    if (lines.empty()) return {};
    const auto weight_at = special_position(lines.front(), "weight");
    const auto flownorm_at = special_position(lines.front(), "flownorm");
    FlowNormMap norms;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Record& line = lines[i];
        if (line.empty()) continue;
        const std::string& name = line.front();
        if (name.empty()) return tl::unexpected(empty_name(Side::singular));
        // Lines named "weight" or "flownorm" hold the other side's special positions, so they are
        // not entities here.
        if (name == "weight" || name == "flownorm") continue;
        typename Side::Entity entity{.name = name};
        if (weight_at) {
            auto weight = csv_weight(name, line, *weight_at);
            if (!weight) return tl::unexpected(std::move(weight.error()));
            entity.weight = *weight;
        }
        // If adding the entity fails, its error returns at once; entities added before it stay in
        // the builder.
        if (auto added = add_entity<Side>(file.builder, std::move(entity)); !added) return added;
        // A bad flow-norm field is reported on standard error and stored as a missing value.
        if (flownorm_at) norms.insert_or_assign(name, read_reported(line[*flownorm_at]));
        (file.builder.*Side::builder_lines)
            .insert_or_assign(name, csv_values(line, weight_at, flownorm_at));
    }
    // Replaces the side's whole flow-norm map; without a flownorm position the new map is empty.
    file.flow_norm.*Side::table_flow_norms = std::move(norms);
    return {};
}

}  // namespace

// Reads the file itself and collects the 1-based numbers of blank records, so records 2 and 5 give
// the list "2, 5".
tl::expected<void, std::string> check_bad_rows(const std::string& path) {
    auto text = my::read_whole_file(path);
    // A folder opens like a file and yields no record; the presence check names it next.
    if (!text && text.error().code == EISDIR) return {};
    if (!text) return tl::unexpected(text.error().text());
    auto records = csv_records(*text, ';');
    if (!records) return tl::unexpected(std::move(records.error()));
    std::vector<std::size_t> blank;
    for (std::size_t r = 0; r < records->size(); ++r) {
        if (all_blank((*records)[r])) blank.push_back(r + 1);
    }
    if (blank.empty()) return {};
    return tl::unexpected(fmt::format(kRowsOfSeparators, fmt::join(blank, ", ")));
}

tl::expected<std::vector<std::vector<std::string>>, std::string> read_csv_file(
    const std::string& path) {
    // Runs before the presence check, so any unreadable file other than a folder fails here, with
    // a message printed on standard error.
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
    // Trimming comes after the checks, which therefore see the fields as written.
    return trimmed(std::move(*records));
}

tl::expected<TableFile, std::string> csv_load_table_builder(
    const std::vector<std::vector<std::string>>& rows) {
    // Rows may come from somewhere other than read_csv_file, so they are checked again here.
    if (rows.empty()) return tl::unexpected(std::string(kNoCsvRecords));
    if (auto checked = check_records(rows); !checked) {
        return tl::unexpected(std::move(checked.error()));
    }
    TableFile file;
    const Record& header = rows.front();
    // The header's first field names the table.
    file.builder.name = header.empty() ? std::string() : header.front();
    if (auto loaded = load_csv_lines<SubjectsSide>(rows, file); !loaded) {
        return tl::unexpected(std::move(loaded.error()));
    }
    // After transposing, each column becomes a line, and the first column acts as the header
    // naming what each row position holds.
    if (auto loaded = load_csv_lines<CriteriaSide>(my::transpose(rows), file); !loaded) {
        return tl::unexpected(std::move(loaded.error()));
    }
    return file;
}

}  // namespace table
