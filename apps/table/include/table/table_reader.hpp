// Reading a table file whichever its form: the dispatch by extension to the text reader
// (".txt") or the CSV reader (".csv").
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/table_arg_parser.hpp"
#include "table/table_builder.hpp"

namespace table {

// Reads `args.file` by its extension ("txt" or "csv", exact case). Any other extension only
// passes the input-file check; no extension reads nothing. Either gives an empty table.
tl::expected<TableFile, std::string> read_table_data(engine::TableArgs& args);

}  // namespace table
