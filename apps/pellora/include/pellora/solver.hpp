// The run of the outside solver `rovude` on a worker thread and the record it leaves.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pellora {

// The outcome of the latest solver run. The outputs are decoded as UTF-8 with every invalid
// sequence replaced by U+FFFD.
struct SolverResult {
    std::string stdout_text;
    std::string stderr_text;
    std::optional<std::string> error;  // set only when the solver could not be started
    bool done = false;
    bool operator==(const SolverResult&) const = default;
};

// The record shared by the window and the solver thread; every access holds `mutex`.
// `running` is true from the start of a run until its thread has stored its outcome; unlike
// `result` it is not reset by Restart, so a new run can wait for a solver still going.
struct SharedSolverResult {
    std::mutex mutex;
    SolverResult result;
    bool running = false;
};

// "rovude" in the folder of `executable`, or the bare name (found on the search path) when
// the executable's path is unknown.
std::string solver_program(const std::optional<std::filesystem::path>& executable);

// "--config", the configuration path, "-f", the entries path, then "--show-graph" and
// "--draw-graph" when asked for. A path that is not valid UTF-8 becomes an empty argument.
std::vector<std::string> solver_arguments(const std::filesystem::path& config_path,
                                          const std::filesystem::path& entries_path,
                                          bool show_graph, bool draw_graph);

// The solver thread's body: runs `program`, then stores its outputs, or
// "Failed to spawn '{}': {}" when it cannot be started, sets `done` and clears `running`.
// The exit status is not looked at: a failing solver has finished like any other.
void run_solver(std::string program, std::vector<std::string> arguments,
                std::shared_ptr<SharedSolverResult> shared);

// Marks `shared` running with a fresh result and starts run_solver on a detached thread.
// When no thread can be started, the failure is stored as the run's error at once.
void start_solver(std::string program, std::vector<std::string> arguments,
                  const std::shared_ptr<SharedSolverResult>& shared);

}  // namespace pellora
