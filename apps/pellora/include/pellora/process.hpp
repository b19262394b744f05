// Runs an outside program and captures what it prints.
//
// The program is started directly with an argument list, never through a shell; a name
// without a slash is looked up on the search path. Its standard input reads as empty, its
// environment and working directory are ours. Both output streams are read together until
// they close, so a program that fills one pipe while we wait on the other cannot stall.
#pragma once

#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace pellora {

struct CapturedOutput {
    std::string out;  // standard output, as raw bytes
    std::string err;  // standard error, as raw bytes
    int exit_status;  // the exit code, or 128 plus the signal number when killed by one
};

// Starts `program` with `arguments`, waits for it to end and returns its outputs. Fails with
// the operating system's description when the program cannot be started (missing, not
// executable).
tl::expected<CapturedOutput, std::string> run_captured(const std::string& program,
                                                       const std::vector<std::string>& arguments);

}  // namespace pellora
