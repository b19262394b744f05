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

std::string spawn_error(const std::string& program, const std::string& why) {
    return fmt::format(kSpawnFailed, program, why);
}

}  // namespace

std::string solver_program(const std::optional<std::filesystem::path>& executable) {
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

void run_solver(std::string program, std::vector<std::string> arguments,
                std::shared_ptr<SharedSolverResult> shared) {
    const auto captured = my::run_captured(program, arguments);
    const std::lock_guard lock(shared->mutex);
    if (captured) {
        shared->result.stdout_text = my::utf8_lossy(captured->out);
        shared->result.stderr_text = my::utf8_lossy(captured->err);
    } else {
        shared->result.error = spawn_error(program, my::os_error_text(captured.error().value()));
    }
    shared->result.done = true;
    shared->running = false;
}

void start_solver(std::string program, std::vector<std::string> arguments,
                  const std::shared_ptr<SharedSolverResult>& shared) {
    {
        const std::lock_guard lock(shared->mutex);
        shared->result = SolverResult{};
        shared->running = true;
    }
    try {
        std::thread(run_solver, program, std::move(arguments), shared).detach();
    } catch (const std::system_error& failure) {
        const std::lock_guard lock(shared->mutex);
        shared->result.error = spawn_error(program, my::os_error_text(failure.code().value()));
        shared->result.done = true;
        shared->running = false;
    }
}

}  // namespace pellora
