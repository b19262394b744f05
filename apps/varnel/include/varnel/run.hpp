// One run of the command-line program varnel: configuration, command line, flow file,
// option merge, solve, reports, and on request the results file, the graph data file, the
// drawing through R and the viewer, then the argument summary.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "my/files.hpp"

namespace varnel {

// Runs varnel with `args` (the arguments after the program name) in the working directory,
// which must hold "flow.config". Reports, the drawing's output and the summary go to `out`;
// warnings and failure lines to `err`. Returns the exit status: 0 on success (also for help
// and version), 1 on a reported error, 2 on bad arguments.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Shows on `err` a failure that no step turns into a message of its own: "Error: " and, for
// memory that ran out, "not enough memory for starting varnel", else the failure's text in
// debug form. Returns the exit status 1.
int show_unexpected_failure(const std::exception& failure, std::ostream& err);

// The debug form of a system error with error number <n> and the system's description
// <message>: Os { code: <n>, kind: <Kind>, message: "<message>" }, the kind named after the
// error number (NotFound, PermissionDenied, StorageFull, ...; Other when it has no name
// here). With a path, the file or folder the error concerns, a last field names it:
// Os { code: <n>, kind: <Kind>, message: "<message>", path: "<path>" }. A path that is no
// regular file (code 0) is shown as its message() in quoted debug form.
std::string system_error_debug(const my::SystemError& error);

}  // namespace varnel
