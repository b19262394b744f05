// The run of the outside solver `rovude` on a worker thread and the record it leaves.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pellora/text_lines.hpp"

namespace pellora {

// The outcome of a solver run. The outputs are decoded as UTF-8 with every invalid sequence
// replaced by U+FFFD.
struct SolverResult {
    TextLines stdout_text;
    TextLines stderr_text;
    std::optional<std::string> error;  // set only when the solver could not be started
    bool done = false;
};

// The record shared by the window and the solver thread; every access holds `mutex`.
// `result` is never null and never changed in place: a run's outcome replaces it whole, so
// whoever holds the one before keeps it intact, and a different pointer is a different
// result. `running` is true from the start of a run until its thread has stored its
// outcome; unlike `result` it is not reset by Restart, so a new run can wait for a solver
// still going.
struct SharedSolverResult {
    std::mutex mutex;
    std::shared_ptr<const SolverResult> result = std::make_shared<const SolverResult>();
    bool running = false;
};

// A finished run: what the solver wrote on its standard output and standard error, decoded
// and split into lines by the caller (the solver thread), `done` set.
SolverResult finished_run(std::string_view out_bytes, std::string_view err_bytes);

// A run whose solver could not be started: `error` and `done` set.
SolverResult failed_run(std::string error);

// Stores a run's outcome as the latest and clears `running`. The result it replaces is let
// go after the lock, so its holder alone pays for freeing it.
void store_result(SharedSolverResult& shared, SolverResult result);

// "rovude" in the folder of `executable`, or the bare name (found on the search path) when
// the executable's path is unknown.
std::string solver_program(const std::optional<std::filesystem::path>& executable);

// "--config", the configuration path, "-f", the entries path, then "--show-graph" and
// "--draw-graph" when asked for. A path that is not valid UTF-8 becomes an empty argument.
std::vector<std::string> solver_arguments(const std::filesystem::path& config_path,
                                          const std::filesystem::path& entries_path,
                                          bool show_graph, bool draw_graph);

// The solver thread's body: runs `program`, then stores its finished run, or the failed run
// "Failed to spawn '{}': {}" when it cannot be started.
// The exit status is not looked at: a failing solver has finished like any other.
void run_solver(std::string program, std::vector<std::string> arguments,
                std::shared_ptr<SharedSolverResult> shared);

// Marks `shared` running with the starting result and starts run_solver on a detached thread.
// When no thread can be started, the failure is stored as the run's error at once.
void start_solver(std::string program, std::vector<std::string> arguments,
                  const std::shared_ptr<SharedSolverResult>& shared);

}  // namespace pellora
