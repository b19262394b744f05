/*
 * Tests App, the state behind the picking window. They cover its starting values, the texts shown
 * while hovering, clicking and locking a pick, which picks next() saves and how their weights
 * reduce, and skipping. They also cover halo easing, restarting, writing the entries file before
 * starting the solver, and how the status follows a stored solver result. Most tests use a small
 * App over three or four names in a fixed area, so every triplet and position is known.
 */
#include "pellora/app.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace pellora {
namespace {

namespace fs = std::filesystem;

// An App over three names, so that its one triplet shows Anna, Bob and Cara, laid out in a
// fixed area.
App make_app(const fs::path& base_dir = ::testing::TempDir()) {
    // Three names have exactly one triplet, (0, 1, 2).
    App app(PathsConfig{}, {"Anna", "Bob", "Cara"}, base_dir);
    app.area = {0, 0, 500, 600};
    return app;
}

// An App over three names whose every triplet is skipped, in the empty folder `base`,
// writing its entries to "picks.cho" there.
App app_ready_to_run(const fs::path& base) {
    // The folder is emptied first, so files left by an earlier test cannot disturb entry_count.
    fs::remove_all(base);
    fs::create_directories(base);
    App app = make_app(base);
    app.paths.input_file = "picks.cho";
    app.skip_all();
    return app;
}

// The same over four names: four triplets in an order of their own.
App make_app_of_four() {
    App app(PathsConfig{}, {"Anna", "Bob", "Cara", "Dan"}, ::testing::TempDir());
    app.area = {0, 0, 500, 600};
    return app;
}

// The names of a triplet as the saved entries write them.
std::string names_of(const App& app, const Triplet& t) {
    return app.names[t[0]] + ":" + app.names[t[1]] + ":" + app.names[t[2]];
}

// This is the point with barycentric coordinates la, lb, lc. For example, (0.5, 0.25, 0.25) scales
// to 500:250:250, which reduces to 2:1:1.
Point mix(const Triangle& t, float la, float lb, float lc) {
    return {la * t.a.x + lb * t.b.x + lc * t.c.x, la * t.a.y + lb * t.b.y + lc * t.c.y};
}

TEST(App, StartingValues) {
    App app(PathsConfig{}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "/base");
    // Ten names give 10·9·8/6 = 120 triplets.
    EXPECT_EQ(app.triplets.size(), 120u);
    EXPECT_EQ(app.current, 0u);
    EXPECT_TRUE(app.entries.empty());
    EXPECT_EQ(app.status, "");
    EXPECT_FALSE(app.pick_point());
    EXPECT_EQ(app.window_w, 500);
    EXPECT_EQ(app.window_h, 1100);
    EXPECT_EQ(app.tri_margin, 50);
    EXPECT_EQ(app.tri_shift, 50);
    EXPECT_EQ(app.entries_height, 200);
    EXPECT_EQ(app.results_height, 400);
    EXPECT_TRUE(app.sort_output);
    EXPECT_FALSE(app.show_graph);
    EXPECT_FALSE(app.draw_graph);
    EXPECT_EQ(app.vertex_radii, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(app.progress_text(), "Triplet 1/120  |  Saved: 0");
    EXPECT_EQ(app.saved_entries_title(), "Saved entries (0)");
    EXPECT_EQ(app.saved_entries_text(), "\n");
    EXPECT_EQ(app.results_view().kind, ResultsView::Kind::nothing);
    EXPECT_FALSE(app.solver_running());
}

TEST(App, PickTextsAndLabels) {
    App app = make_app();
    const Triangle t = app.triangle();
    EXPECT_EQ(app.next_label(), "Next  (skip) ");
    EXPECT_FALSE(app.pick_text());

    struct Step {
        std::string what;
        void (*act)(App&, const Triangle&);
        std::string text;
        bool inside;
    };
    // The steps run in order on one App, each starting from the state the last one left.
    const Step steps[] = {
        {"hover inside",
         [](App& a, const Triangle& t) { a.pointer_at(mix(t, 0.5f, 0.25f, 0.25f)); },
         "Anna:Bob:Cara = 2:1:1", true},
        {"hover outside",
         [](App& a, const Triangle&) {
             a.pointer_at(Point{2, 2});
         },
         "outside triangle", false},
        {"click inside", [](App& a, const Triangle& t) { a.click(t.a); },
         "🔒 Anna:Bob:Cara = 1000:0:0", true},
        {"move away while locked",
         [](App& a, const Triangle&) {
             a.pointer_at(Point{2, 2});
         },
         "🔒 Anna:Bob:Cara = 1000:0:0", true},
        {"click outside",
         [](App& a, const Triangle&) {
             a.click(Point{2, 2});
         },
         "outside triangle — double-click to unlock, Next will skip", false},
        {"double click inside",
         [](App& a, const Triangle& t) {
             // Clicking the centre locks again, and the double click unlocks it. A third of 1000
             // rounds to 333 per corner, which reduces to 1:1:1.
             a.click(t.centre);
             a.double_click();
         },
         "Anna:Bob:Cara = 1:1:1", true},
    };
    for (const auto& step : steps) {
        step.act(app, t);
        const auto text = app.pick_text();
        ASSERT_TRUE(text) << step.what;
        EXPECT_EQ(text->text, step.text) << step.what;
        EXPECT_EQ(text->inside, step.inside) << step.what;
        // The label offers saving whenever a pick point exists, even one outside the triangle.
        EXPECT_EQ(app.next_label(), "Next (save)") << step.what;
    }
    EXPECT_FALSE(app.locked);
}

TEST(App, NextSavesOnlyPicksInsideTheTriangle) {
    App app = make_app_of_four();
    const Triplet first = app.triplets.at(0);
    const Triplet last = app.triplets.at(3);
    app.click(mix(app.triangle(), 0.5f, 0.25f, 0.25f));
    app.vertex_radii = {3, 3, 3};
    // next() saves the pick as integer weights, moves to the next triplet and clears the pick and
    // the halos.
    app.next();
    EXPECT_EQ(app.entries, (std::vector<SavedEntry>{{first[0], first[1], first[2], 2, 1, 1}}));
    EXPECT_EQ(app.current, 1u);
    EXPECT_FALSE(app.pick_point());
    EXPECT_EQ(app.vertex_radii, (std::array<float, 3>{0, 0, 0}));

    // A pick outside the triangle, and a triplet with no pick, both advance without saving.
    app.click(Point{2, 2});
    app.next();
    app.next();
    EXPECT_EQ(app.entries.size(), 1u);
    EXPECT_EQ(app.status, "");
    // A hovered point counts as a pick too, so corner c saves 0:0:1000.
    app.pointer_at(app.triangle().c);
    app.next();
    EXPECT_EQ(app.entries.back(), (SavedEntry{last[0], last[1], last[2], 0, 0, 1000}));
    EXPECT_FALSE(app.judging());
    // Once done, the progress reads 4/4 rather than running past the end.
    EXPECT_EQ(app.status, "All triplets done. Press Run to save & solve.");
    EXPECT_EQ(app.progress_text(), "Triplet 4/4  |  Saved: 2");
    EXPECT_EQ(app.saved_entries_title(), "Saved entries (2)");
    EXPECT_EQ(app.saved_entries_text(),
              names_of(app, first) + " = 2:1:1 ;\n" + names_of(app, last) + " = 0:0:1000 ;\n");
}

TEST(App, DegenerateTriangleSavesNoWeight) {
    App app = make_app();
    // A height of 300 less two margins of 150 leaves no room, so the triangle collapses to a
    // point. Its zero coordinates count as inside, so 0:0:0 is saved.
    app.area = {0, 0, 500, 300};
    app.tri_margin = 150;
    app.click(Point{10, 10});
    EXPECT_EQ(app.pick_text()->text, "🔒 Anna:Bob:Cara = 0:0:0");
    app.next();
    EXPECT_EQ(app.entries, (std::vector<SavedEntry>{{0, 1, 2, 0, 0, 0}}));
}

TEST(App, SkipAllSavesNothing) {
    App app = make_app_of_four();
    app.click(app.triangle().centre);
    app.skip_all();
    EXPECT_FALSE(app.judging());
    EXPECT_TRUE(app.entries.empty());
    EXPECT_EQ(app.progress_text(), "Triplet 4/4  |  Saved: 0");
}

TEST(App, HalosEaseTowardsThePickPoint) {
    App app = make_app();
    // With no pick every target is 6, and one step closes a quarter of the gap from 0.
    app.step_halos();
    EXPECT_EQ(app.vertex_radii, (std::array<float, 3>{1.5f, 1.5f, 1.5f}));
    app.click(app.triangle().a);
    EXPECT_FALSE(app.halos_settled());
    // After 60 steps the gap is 0.75^60 of what it was, far under the 0.01 tolerance.
    for (int frame = 0; frame < 60; ++frame) app.step_halos();
    EXPECT_TRUE(app.halos_settled());
    EXPECT_NEAR(app.vertex_radii[0], 40, 0.01);
    EXPECT_NEAR(app.vertex_radii[1], 6, 0.01);
    EXPECT_NEAR(app.vertex_radii[2], 6, 0.01);
}

TEST(App, RestartStartsOverAndKeepsTheOptions) {
    App app = make_app_of_four();
    app.click(app.triangle().centre);
    app.next();
    app.skip_all();
    app.tri_margin = 70;
    app.show_graph = true;
    app.status = "Solver finished.";
    // A finished result is stored, so restart() must also clear the results view.
    store_result(*app.solver_result, finished_run("ranks", ""));
    app.click(Point{1, 1});
    app.vertex_radii = {9, 9, 9};

    app.restart();
    EXPECT_TRUE(app.entries.empty());
    EXPECT_EQ(app.current, 0u);
    EXPECT_EQ(app.triplets.size(), 4u);
    EXPECT_FALSE(app.pick_point());
    EXPECT_EQ(app.vertex_radii, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(app.status, "");
    EXPECT_EQ(app.results_view().kind, ResultsView::Kind::nothing);
    EXPECT_EQ(app.progress_text(), "Triplet 1/4  |  Saved: 0");
    EXPECT_EQ(app.tri_margin, 70);
    EXPECT_TRUE(app.show_graph);

    // Every restart draws a fresh order: over many, each triplet comes first.
    std::set<Triplet> first;
    // With four triplets, if each came first one time in four, the chance that one never does in
    // 200 restarts is (3/4)^200, below 1e-24.
    for (int round = 0; round < 200; ++round) {
        app.restart();
        first.insert(app.triplets.at(0));
    }
    EXPECT_EQ(first.size(), 4u);
}

TEST(App, RunReportsAWriteErrorAndStartsNothing) {
    App app = make_app();
    // The folder does not exist under the base, so the write fails and the status carries the full
    // path and the OS error text.
    app.paths.input_file = "no/such/folder/picks.cho";
    app.run();
    EXPECT_EQ(app.status,
              "Write error: " + (fs::path(::testing::TempDir()) / app.paths.input_file).string() +
                  ": No such file or directory (os error 2)");
    EXPECT_FALSE(app.solver_running());
    EXPECT_EQ(app.results_view().kind, ResultsView::Kind::nothing);
}

// An entries file that cannot be written leaves the earlier one whole and starts nothing: a
// FIFO in its place (which would hold the window forever), a file-size limit it outgrows.
TEST(App, RunRefusesAnEntriesFileItCannotWriteWhole) {
    const auto base = fs::path(::testing::TempDir()) / "pellora_app_unwritable";
    App app = app_ready_to_run(base);
    const std::string path = (base / "picks.cho").string();

    // Opening a FIFO for writing waits for a reader, so a run that opened it without checking the
    // file's kind would block.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A run stuck on the FIFO ends the test instead of hanging it.
    ::alarm(30);
    app.run();
    ::alarm(0);
    EXPECT_EQ(app.status, "Write error: " + path + ": Not a regular file");
    EXPECT_FALSE(app.solver_running());
    EXPECT_TRUE(fs::is_fifo(path));

    fs::remove(path);
    const std::string earlier = "name = Vazude.Anna,Bob,Cara\n\n";
    std::ofstream(path) << earlier;
    {
        // The limit is one byte short of the earlier content, which is also what a run with no
        // entries writes, so that write cannot complete. The limit ends with the block.
        const varnel_testing::FileSizeLimit limit(earlier.size() - 1);
        app.run();
    }
    EXPECT_EQ(app.status, "Write error: " + path + ": File too large (os error 27)");
    EXPECT_FALSE(app.solver_running());
    EXPECT_EQ(varnel_testing::read_file(path), earlier);
    // A single entry in the folder shows that nothing partial was left beside the earlier file.
    EXPECT_EQ(varnel_testing::entry_count(base), 1);
}

// A link to an entries file not written yet, made to keep the picks elsewhere: the file it
// names is written and the link stays.
TEST(App, RunFollowsADanglingLinkToTheEntriesFile) {
    const auto base = fs::path(::testing::TempDir()) / "pellora_app_link";
    App app = app_ready_to_run(base);
    fs::create_directory(base / "kept");
    fs::create_symlink("kept/picks.cho", base / "picks.cho");
    app.run();
    // The status names the file as configured, not the link's target.
    EXPECT_EQ(app.status, "Wrote 0 entries to 'picks.cho'. Running solver\u2026");
    EXPECT_TRUE(fs::is_symlink(base / "picks.cho"));
    EXPECT_EQ(varnel_testing::read_file(base / "kept/picks.cho"),
              "name = Vazude.Anna,Bob,Cara\n\n");
    EXPECT_EQ(varnel_testing::entry_count(base / "kept"), 1);
    while (app.solver_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(App, NoRunWhileASolverIsRunning) {
    const auto base = fs::path(::testing::TempDir()) / "pellora_app_busy";
    App app = app_ready_to_run(base);
    app.status = "kept";
    // Marking the shared state running is enough: run() and run_now() then neither write the file
    // nor touch the status.
    app.solver_result->running = true;

    app.run();
    app.run_now();
    EXPECT_EQ(app.status, "kept");
    EXPECT_FALSE(fs::exists(base / "picks.cho"));
}

TEST(App, StatusTurnsOnceWhenTheRunHasFinished) {
    App app = make_app();
    struct Case {
        std::string status;
        std::optional<std::string> error;
        bool done;
        std::string after;
    };
    // The cases run in order on one App; each stores a new result and calls update() once.
    const Case cases[] = {
        {"Wrote 0 entries to 'x'. Running solver…", std::nullopt, false,
         "Wrote 0 entries to 'x'. Running solver…"},
        {"Wrote 0 entries to 'x'. Running solver…", std::nullopt, true, "Solver finished."},
        {"Wrote 0 entries to 'x'. Running solver…", "Failed to spawn 'r': gone", true,
         "Solver error: Failed to spawn 'r': gone"},
        {"", std::nullopt, true, ""},
    };
    for (const auto& c : cases) {
        app.status = c.status;
        // A default SolverResult is not done. An empty status stays empty even when a finished
        // result arrives, as the last case checks.
        store_result(*app.solver_result, !c.done   ? SolverResult{}
                                         : c.error ? failed_run(*c.error)
                                                   : finished_run("", ""));
        app.update();
        EXPECT_EQ(app.status, c.after);
        EXPECT_EQ(
            app.results_view().kind,
            c.done ? ResultsView::Kind::finished
                   : (c.status.empty() ? ResultsView::Kind::nothing : ResultsView::Kind::running));
    }
}

}  // namespace
}  // namespace pellora
