// The texts that the utility library's functions give their users, each worded here once; the
// header of each function says when it gives which. {} marks where a value goes.
#pragma once

#include <string_view>

namespace my {

// "flow.config" (config.hpp): the file's name, or the line of the first fault and the name.
inline constexpr std::string_view kCannotOpenFile = "cannot open file {}";
inline constexpr std::string_view kIniParseError = "parse error at line {} of {}";

// Output files (output.hpp, markdown_file_sink.hpp): the message() of the system error,
// which names the file.
inline constexpr std::string_view kCannotCreateFile = "Cannot create file: {}";
inline constexpr std::string_view kMarkdownWriteFailed = "Failed to write to .md file: {}";

// Sectioned text (strings.hpp): the line at fault.
inline constexpr std::string_view kDataNotCommaSeparated =
    "Data section should be comma separated: {}";
inline constexpr std::string_view kSemicolonMissing =
    "[Warning] semicolon is missing at line: '{}' ";

// Aggregation names (structs.hpp): the name in lower case.
inline constexpr std::string_view kUnknownAggregation = "Unknown aggregation: {}";

// Table values (table.hpp).
inline constexpr std::string_view kEmptyReal = "cannot parse float from empty string";
inline constexpr std::string_view kInvalidReal = "invalid float literal";

// A system error (files.hpp): the system's description and the error number.
inline constexpr std::string_view kOsError = "{} (os error {})";
// A path that names something other than a regular file or a folder (a FIFO, a device, a
// socket), which the readers and writers refuse (files.hpp, replacing_file.hpp).
inline constexpr std::string_view kNotRegularFile = "Not a regular file";

// Memory that runs out (a tight `ulimit -v`) where no step names it: the program's name,
// before varnel's run begins, or anywhere in a window program.
inline constexpr std::string_view kNotEnoughMemoryToStart = "not enough memory for starting {}";
inline constexpr std::string_view kNotEnoughMemoryToRun = "not enough memory for running {}";

}  // namespace my
