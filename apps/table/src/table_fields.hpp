// What the two table readers share: a file's whole text, the checks and trimming of its
// records, and the reading of a value field ("*" or a real in the system's syntax).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "table/table.hpp"

#include "csv_records.hpp"

namespace table {

// The whole file, or the system's description of why it cannot be read.
tl::expected<std::string, std::string> read_file_text(const std::string& path);

// Fails with kRecordNotUtf8 or kRecordLength for the first record that is not valid UTF-8 or
// whose number of fields differs from the first record's.
tl::expected<void, std::string> check_records(const std::vector<Record>& records);

// `records` with every field trimmed of white space.
std::vector<Record> trimmed(std::vector<Record> records);

// A value field: "*" and any text that is not a real are missing values.
Value read_value(std::string_view field);

// As read_value, but a field that is neither "*" nor a real is reported on standard error
// (kReadingInput with the fault).
Value read_reported(std::string_view field);

}  // namespace table
