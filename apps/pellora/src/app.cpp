/*
 * Holds the picker's state for one session: the names, a shuffled order of their triplets with the
 * current position, the hover and locked pick points, the halo radii, the saved entries and the
 * solver's shared result. The window passes pointer events in through pointer_at, click and
 * double_click, and reads back texts built from the pick point, which is the locked point when
 * there is one and the hover point otherwise. next and run_now save the pick before they move on.
 * run writes the entries file and starts the solver, and update, solver_running, restart and
 * results_view read or replace its result under the shared mutex.
 */
#include "pellora/app.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "my/buffered_writer.hpp"
#include "my/executable.hpp"
#include "pellora/messages.hpp"

namespace pellora {
namespace {

// Replaces the file at `path` whole by `text`, or leaves it as it was, unless the file is
// written in place (my/replacing_file.hpp says when); no folder is created.
tl::expected<void, my::SystemError> write_file(const std::filesystem::path& path,
                                               const std::string& text) {
    // A writer that cannot be created returns its error before anything is written; otherwise the
    // result of close stands for the whole write.
    auto writer = my::BufferedWriter::create(path.string());
    if (!writer) return tl::unexpected(std::move(writer.error()));
    writer->write(text);
    return writer->close();
}

// With no pick point every corner eases towards the radius for coordinate 0. Otherwise each corner
// follows its own coordinate, so at the centre (a third each) all three halos aim for the same
// size.
std::array<float, 3> halo_targets(const App& app) {
    const auto pick = app.pick_point();
    if (!pick) return {halo_target(0), halo_target(0), halo_target(0)};
    const auto coordinates = barycentric(app.triangle(), *pick);
    return {halo_target(coordinates[0]), halo_target(coordinates[1]), halo_target(coordinates[2])};
}

}  // namespace

App::App(PathsConfig paths_in, std::vector<std::string> names_in, std::filesystem::path base_dir_in)
    : base_dir(std::move(base_dir_in)),
      paths(std::move(paths_in)),
      names(std::move(names_in)),
      triplets(shuffled_triplets(names.size())) {}

std::array<std::string, 3> App::corner_names() const {
    const Triplet triplet = triplets.at(current);
    return {names.at(triplet[0]), names.at(triplet[1]), names.at(triplet[2])};
}

// A locked point wins over the hover point, so moving the pointer after a click leaves the pick
// where it is until a double click unlocks it.
std::optional<Point> App::pick_point() const { return locked ? locked : hover; }

void App::step_halos() {
    const auto targets = halo_targets(*this);
    for (std::size_t corner = 0; corner < 3; ++corner) {
        vertex_radii[corner] = eased(vertex_radii[corner], targets[corner]);
    }
}

// Settled once each radius is within 0.05 of its target. Easing a quarter of the way each frame
// may never land exactly on the target, so an exact comparison could keep frames running forever.
bool App::halos_settled() const {
    const auto targets = halo_targets(*this);
    for (std::size_t corner = 0; corner < 3; ++corner) {
        if (std::fabs(vertex_radii[corner] - targets[corner]) > 0.05f) return false;
    }
    return true;
}

void App::pointer_at(std::optional<Point> point) { hover = point; }

void App::click(Point point) {
    // The hover point is set as well, so the pick stays at the clicked point even after a double
    // click clears the lock.
    hover = point;
    locked = point;
}

void App::double_click() { locked.reset(); }

// Gives no text without a pick point. Outside the triangle it gives a fixed message (the locked
// variant when locked) with false. Inside it gives the corner names and the reduced weights with
// true, so the centre reads 1:1:1.
std::optional<PickText> App::pick_text() const {
    const auto pick = pick_point();
    if (!pick) return std::nullopt;
    const auto coordinates = barycentric(triangle(), *pick);
    if (!is_inside(coordinates)) {
        return PickText{std::string(locked ? kOutsideLocked : kOutside), false};
    }
    const auto weights = reduced_weights(coordinates);
    const auto corners = corner_names();
    return PickText{fmt::format(kPick, locked ? kLockedMark : "", corners[0], corners[1],
                                corners[2], weights[0], weights[1], weights[2]),
                    true};
}

std::string App::next_label() const { return std::string(pick_point() ? kNextSave : kNextSkip); }

std::string App::progress_text() const {
    // Once judging ends, current runs past the last triplet, so it is capped at the size: with 10
    // triplets and current at 10, the text reads 10 of 10 rather than 11.
    return fmt::format(kProgress, std::min(current + 1, triplets.size()), triplets.size(),
                       entries.size());
}

std::string App::saved_entries_title() const { return fmt::format(kSavedEntries, entries.size()); }

std::string App::saved_entries_text() const { return pellora::saved_entries_text(names, entries); }

// Nothing is saved without a pick point, outside judging, or for a point outside the triangle. A
// point on an edge is saved with a zero weight.
void App::save_pick() {
    const auto pick = pick_point();
    if (!pick || !judging()) return;
    const auto coordinates = barycentric(triangle(), *pick);
    if (!is_inside(coordinates)) return;
    const auto weights = reduced_weights(coordinates);
    const Triplet triplet = triplets.at(current);
    entries.push_back({triplet[0], triplet[1], triplet[2], weights[0], weights[1], weights[2]});
}

void App::clear_pick() {
    hover.reset();
    locked.reset();
    vertex_radii = {0, 0, 0};
}

void App::next() {
    // The pick is saved before current moves, because save_pick reads the triplet at current.
    save_pick();
    current += 1;
    clear_pick();
    if (current >= triplets.size()) status = kAllDone;
}

void App::run_now() {
    if (solver_running()) return;
    save_pick();
    // Puts current past the last triplet, so the rest are skipped; max leaves it alone if it is
    // already past.
    current = std::max(current, triplets.size());
    run();
}

void App::skip_all() { current = std::max(current, triplets.size()); }

void App::restart() {
    entries.clear();
    triplets = shuffled_triplets(names.size());
    current = 0;
    clear_pick();
    status.clear();
    // The shared result is replaced by an empty one, so results_view no longer shows the last run
    // as done. The lock is declared after `starting`, so it is released before the old result held
    // in `starting` is let go.
    auto starting = std::make_shared<const SolverResult>();
    const std::lock_guard lock(solver_result->mutex);
    solver_result->result.swap(starting);
}

void App::run() {
    if (solver_running()) return;
    const std::string text = entries_file_text(names, entries);
    // The status carries kRunningSolver; update and results_view search for it to tell that a run
    // is in progress. A write error replaces the whole status, so nothing shows as running.
    status = fmt::format(kWroteEntries, entries.size(), paths.input_file, kRunningSolver);
    const auto entries_path = resolve_path(base_dir, paths.input_file);
    if (const auto written = write_file(entries_path, text); !written) {
        status = fmt::format(kWriteError, written.error().message());
        return;
    }
    start_solver(solver_program(my::executable_path()),
                 solver_arguments(resolve_path(base_dir, std::string(kConfigFileName)),
                                  entries_path, show_graph, draw_graph),
                 solver_result);
}

void App::update() {
    const std::lock_guard lock(solver_result->mutex);
    const SolverResult& result = *solver_result->result;
    // The finished message replaces the status only while the status still shows the running text,
    // so a run that ends after a restart has cleared the status leaves it empty.
    if (result.done && status.find(kRunningSolver) != std::string::npos) {
        status =
            result.error ? fmt::format(kSolverError, *result.error) : std::string(kSolverFinished);
    }
}

bool App::solver_running() const {
    const std::lock_guard lock(solver_result->mutex);
    return solver_result->running;
}

ResultsView App::results_view() const {
    const std::lock_guard lock(solver_result->mutex);
    // A done result is shown whatever the status says. Otherwise the running text in the status
    // marks a run, and anything else gives the default view.
    if (solver_result->result->done) return {ResultsView::Kind::finished, solver_result->result};
    if (status.find(kRunningSolver) != std::string::npos) {
        return {ResultsView::Kind::running, {}};
    }
    return {};
}

}  // namespace pellora
