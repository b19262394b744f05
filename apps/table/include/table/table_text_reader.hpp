// The table text file: sections [objects], [data], [option], [project] and [exclude] in the
// sectioned text syntax, read into a TableBuilder.
#pragma once

#include <string>

#include <tl/expected.hpp>

#include "engine/table_arg_parser.hpp"
#include "my/strings.hpp"
#include "table/table_builder.hpp"

namespace table {

// The sections of a table text file, after the input-file check. Fails with the check's
// message, kCouldNotReadFile when the file cannot be read or is not UTF-8, or the section
// syntax's message.
tl::expected<my::Sections, std::string> read_txt_data(const std::string& path);

// The table of a table text file's sections: [objects] first, then [data], [option],
// [project] and [exclude] (names compared after cleaning) in file order. Sets the base and
// x range of `args` from [option]; reads its self-duality flag for [exclude]. The first
// error ends the read without a table.
tl::expected<TableFile, std::string> txt_load_table_builder(const my::Sections& sections,
                                                            engine::TableArgs& args);

}  // namespace table
