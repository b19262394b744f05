/*
 * Runs the external solver on a detached thread and publishes its outcome through a
 * SharedSolverResult. start_solver marks the state running with an empty, not-done result.
 * run_solver, or a failed thread start, then replaces that result through store_result, which
 * clears running. Results are immutable shared snapshots swapped in under the mutex.
 */
#include "pellora/solver.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "my/files.hpp"
#include "my/process.hpp"
#include "my/strings.hpp"
#include "pellora/config.hpp"
#include "pellora/messages.hpp"

namespace pellora {
namespace {

SolverResult spawn_failed(const std::string& program, const std::error_code& code) {
    return failed_run(fmt::format(kSpawnFailed, program, my::os_error_text(code.value())));
}

}  // namespace

std::string solver_program(const std::optional<std::filesystem::path>& executable) {
    // Without an executable path the bare name is returned; otherwise the solver sits beside the
    // executable, so a/b/app gives a/b/rovude.
    if (!executable) return "rovude";
    return (executable->parent_path() / "rovude").string();
}

std::vector<std::string> solver_arguments(const std::filesystem::path& config_path,
                                          const std::filesystem::path& entries_path,
                                          bool show_graph, bool draw_graph) {
    std::vector<std::string> arguments{"--config", path_text(config_path), "-f",
                                       path_text(entries_path)};
    if (show_graph) arguments.emplace_back("--show-graph");
    if (draw_graph) arguments.emplace_back("--draw-graph");
    return arguments;
}

SolverResult finished_run(std::string_view out_bytes, std::string_view err_bytes) {
    SolverResult result;
    result.stdout_text = TextLines(my::utf8_lossy(out_bytes));
    result.stderr_text = TextLines(my::utf8_lossy(err_bytes));
    result.done = true;
    return result;
}

SolverResult failed_run(std::string error) {
    SolverResult result;
    result.error = std::move(error);
    result.done = true;
    return result;
}

void store_result(SharedSolverResult& shared, SolverResult result) {
    // The result is built before locking, and `stored`, declared before `lock`, is destroyed after
    // unlocking, so the previous result is freed outside the mutex.
    auto stored = std::make_shared<const SolverResult>(std::move(result));
    const std::lock_guard lock(shared.mutex);
    shared.result.swap(stored);
    shared.running = false;
}

void run_solver(std::string program, std::vector<std::string> arguments,
                std::shared_ptr<SharedSolverResult> shared) {
    const auto captured = my::run_captured(program, arguments);
    store_result(*shared, captured ? finished_run(captured->out, captured->err)
                                   : spawn_failed(program, captured.error()));
}

void start_solver(std::string program, std::vector<std::string> arguments,
                  const std::shared_ptr<SharedSolverResult>& shared) {
    // From here on, readers see this run as pending rather than the previous output.
    auto starting = std::make_shared<const SolverResult>();
    {
        const std::lock_guard lock(shared->mutex);
        shared->result.swap(starting);
        shared->running = true;
    }
    try {
        // `program` is copied because the catch still needs it, and the thread's copy of `shared`
        // keeps the state alive after the caller lets go.
        std::thread(run_solver, program, std::move(arguments), shared).detach();
    } catch (const std::system_error& failure) {
        store_result(*shared, spawn_failed(program, failure.code()));
    }
}

}  // namespace pellora
