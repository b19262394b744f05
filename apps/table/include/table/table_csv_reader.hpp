// The table CSV file: ";"-separated records, the table name and the criteria in the first,
// a subject and its values in each other, read into a TableBuilder.
#pragma once

#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "table/table_builder.hpp"

namespace table {

// Fails with kRowsOfSeparators naming (from 1) every record whose fields are all blank, or
// with the file's open error.
tl::expected<void, std::string> check_bad_rows(const std::string& path);

// The records of a table CSV file (";"-separated, strict), every field trimmed. Fails with
// the bad-row message, the open error (both after kCsvFileFault on standard error), the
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

}  // namespace table
