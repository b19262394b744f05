/*
 * Helpers the table readers share: reading a whole file as text, checking each record's encoding
 * and width, trimming fields, and parsing value fields in which "*" stands for a missing value.
 */
#include "table_fields.hpp"

#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "my/files.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "my/table.hpp"
#include "table/messages.hpp"

namespace table {

namespace {

bool record_is_utf8(const Record& record) {
    for (const auto& field : record) {
        if (!my::is_valid_utf8(field)) return false;
    }
    return true;
}

}  // namespace

tl::expected<std::string, std::string> read_file_text(const std::string& path) {
    auto text = my::read_whole_file(path);
    if (!text) return tl::unexpected(text.error().text());
    return std::move(*text);
}

tl::expected<void, std::string> check_records(const std::vector<Record>& records) {
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!record_is_utf8(records[r])) {
            // Records are numbered from 1 in the message.
            return tl::unexpected(fmt::format(kRecordNotUtf8, r + 1));
        }
        // The first record sets the expected width; an empty list of records passes.
        if (records[r].size() != records.front().size()) {
            return tl::unexpected(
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

Value read_value(std::string_view field) {
    // Only an exact "*" counts as missing here; other text goes to parse_real, which yields no
    // value when it is not a real.
    if (field == "*") return std::nullopt;
    return my::parse_real(field);
}

Value read_reported(std::string_view field) {
    if (field == "*") return std::nullopt;
    auto value = my::parse_real(field);
    if (!value) fmt::print(stderr, kReadingInput, my::real_fault(field));
    return value;
}

}  // namespace table
