// The process runner: starts an outside program (Rscript, xdg-open, rovude) and waits for it.
//
// Contract, for both functions:
// - `program` is looked up on the search path (PATH of this process) unless it holds a
//   slash; `args` are its arguments (without the program name), passed as they are: no
//   shell is involved, so no argument is ever interpreted.
// - A program that cannot be started (not found, not executable, out of resources) gives
//   the system's error code; nothing is left running or open.
// - The call returns only after the program has ended; its exit status is always collected.
// - The program starts with the default action of SIGXFSZ, whatever this process does with
//   it, as it would from a shell.
// - Safe to call from several threads at once: the pipes are close-on-exec, so one child
//   never inherits another child's pipe.
#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <tl/expected.hpp>

namespace my {

// How a program ended: either by itself with an exit code, or by a signal.
struct ExitStatus {
    std::optional<int> code;
    std::optional<int> signal;

    // Ended by itself with code 0.
    bool success() const { return code == 0; }
};

// How the child whose status waitpid gave as `wait_status` ended.
ExitStatus exit_status_of(int wait_status);

struct CapturedRun {
    ExitStatus status;
    std::string out;  // everything written to standard output, as bytes
    std::string err;  // everything written to standard error, as bytes
};

// Runs the program with standard input on the null device and captures its standard output
// and standard error whole. Both pipes are drained as data arrives, so a program that
// writes a lot to either stream never blocks on a full pipe.
tl::expected<CapturedRun, std::error_code> run_captured(const std::string& program,
                                                        const std::vector<std::string>& args);

// Runs the program with its standard input, output and error on the null device.
tl::expected<ExitStatus, std::error_code> run_silent(const std::string& program,
                                                     const std::vector<std::string>& args);

}  // namespace my
