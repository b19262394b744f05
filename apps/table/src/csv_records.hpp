// The CSV reader of the table files, behind one function so that another reader can take
// the place of libcsv: records separated by line breaks, fields by a one-character delimiter,
// fields may be quoted with double quotes (a doubled one inside stands for itself), no header
// row.
//
// csv_records(text, delimiter): every record of `text`, fields as written (untrimmed, quotes
//     removed); empty lines yield none, and blanks are ordinary characters, so a line of blanks
//     is a record. Fails on a quoting fault with "Record {n}: " and the reader's description,
//     n counting from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace table {

using Record = std::vector<std::string>;

tl::expected<std::vector<Record>, std::string> csv_records(std::string_view text, char delimiter);

}  // namespace table
