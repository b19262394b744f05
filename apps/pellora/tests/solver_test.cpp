/*
 * Tests how the solver command is built and how App runs it in the background. The program is
 * taken from the directory of the given executable path. Its arguments are --config and -f, plus
 * flags for the graph options. StandInSolverThenNoSolver writes a shell script named rovude beside
 * the test executable and runs App twice, once with the script and once after deleting it. Each
 * run() writes the entries file and starts the solver, wait_for_solver polls until it stops, and
 * only the later update() copies the outcome into status and results_view.
 */
#include "pellora/solver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "my/executable.hpp"
#include "pellora/app.hpp"
#include "pellora/config.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace pellora {
namespace {

namespace fs = std::filesystem;

// Prints its arguments and bytes that are not UTF-8 on both streams, then fails.
const char* const stand_in = R"(#!/bin/sh
for argument in "$@"; do printf '<%s>\n' "$argument"; done
printf 'out \377\376 end\n'
printf 'err \342\202\n' >&2
exit 1
)";

// Polls every 5 ms while the solver runs, and fails the test once a minute has passed so that a
// hung solver cannot stall the suite.
void wait_for_solver(const App& app) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (app.solver_running()) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the solver never finished";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(SolverCommand, ProgramAndArguments) {
    // Only the file name of the executable path is replaced. With no executable path the program
    // is the bare name.
    EXPECT_EQ(solver_program(fs::path("/opt/picker/pellora")), "/opt/picker/rovude");
    EXPECT_EQ(solver_program(std::nullopt), "rovude");
    EXPECT_EQ(solver_arguments("/c/rovude.config", "/c/x.cho", false, false),
              (std::vector<std::string>{"--config", "/c/rovude.config", "-f", "/c/x.cho"}));
    // An entries path that is not valid UTF-8 becomes an empty argument, and the true fourth flag
    // appends --draw-graph.
    EXPECT_EQ(solver_arguments("/c/rovude.config", "/c/x\xFF.cho", false, true),
              (std::vector<std::string>{"--config", "/c/rovude.config", "-f", "", "--draw-graph"}));
}

TEST(SolverRun, StandInSolverThenNoSolver) {
    // App is given no executable path, yet the spawn error below names this path, so the solver is
    // looked up beside the running executable.
    const auto program_dir = my::executable_path()->parent_path();
    const auto program = program_dir / "rovude";
    std::ofstream(program) << stand_in;
    // Without owner execute permission the script could not be spawned.
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const auto base = fs::path(::testing::TempDir()) / "pellora_solver_run";
    // Starting from an empty directory means the file read below holds only what this run wrote.
    // Canonicalising keeps base_dir equal to the paths the script echoes back.
    fs::remove_all(base);
    fs::create_directories(base);
    const auto base_dir = fs::canonical(base);
    App app(PathsConfig{"picks.cho", "names.txt"}, {"Anna", "Bob", "Cara"}, base_dir);
    // Name indices 0, 1 and 2 with weights 2:1:1, written as "Anna:Bob:Cara = 2:1:1".
    app.entries.push_back({0, 1, 2, 2, 1, 1});
    app.show_graph = true;
    app.draw_graph = true;

    // run() sets its status at once. The status changes only when update() is called after the
    // solver stops.
    app.run();
    EXPECT_EQ(app.status, "Wrote 1 entries to 'picks.cho'. Running solver…");
    wait_for_solver(app);
    EXPECT_EQ(varnel_testing::read_file(base_dir / "picks.cho"),
              "name = Vazude.Anna,Bob,Cara\nAnna:Bob:Cara = 2:1:1 ;\n");
    app.update();
    EXPECT_EQ(app.status, "Solver finished.");
    const auto finished = app.results_view();
    EXPECT_EQ(finished.kind, ResultsView::Kind::finished);
    EXPECT_EQ(finished.result->stdout_text.text(),
              "<--config>\n<" + base_dir.string() + "/rovude.config>\n<-f>\n<" + base_dir.string() +
                  "/picks.cho>\n<--show-graph>\n<--draw-graph>\n"
                  "out \uFFFD\uFFFD end\n");
    // The truncated sequence on stderr gives one U+FFFD, and each of the two bad bytes on stdout
    // gives one.
    EXPECT_EQ(finished.result->stderr_text.text(), "err \uFFFD\n");
    // The script's exit 1 leaves error empty. The error field is filled by the spawn failure
    // below.
    EXPECT_EQ(finished.result->error, std::nullopt);

    fs::remove(program);
    app.show_graph = false;
    app.draw_graph = false;
    // With the script deleted, spawning fails. The view still reports finished, with the error
    // text and empty output.
    app.run();
    wait_for_solver(app);
    app.update();
    const std::string error =
        "Failed to spawn '" + program.string() + "': No such file or directory (os error 2)";
    EXPECT_EQ(app.status, "Solver error: " + error);
    const auto failed = app.results_view();
    EXPECT_EQ(failed.kind, ResultsView::Kind::finished);
    EXPECT_EQ(failed.result->error, error);
    EXPECT_EQ(failed.result->stdout_text.text(), "");
}

}  // namespace
}  // namespace pellora
