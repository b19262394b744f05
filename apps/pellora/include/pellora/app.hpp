// The picker's state and every operation on it, free of any window code so that it can be
// driven and checked without a display. The window draws these fields and forwards clicks.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pellora/config.hpp"
#include "pellora/entries.hpp"
#include "pellora/names.hpp"
#include "pellora/solver.hpp"
#include "pellora/triangle.hpp"
#include "pellora/triplets.hpp"

namespace pellora {

// The text below the triangle for the current pick point: the weights when it is inside,
// else the outside notice.
struct PickText {
    std::string text;
    bool inside;
};

// What the results view shows: nothing before a run, a spinner while the solver runs, then
// its outputs or its start error. `result` is the finished run's record, shared, not copied.
struct ResultsView {
    enum class Kind { nothing, running, finished };
    Kind kind = Kind::nothing;
    std::shared_ptr<const SolverResult> result;
};

class App {
  public:
    App(PathsConfig paths, std::vector<std::string> names, std::filesystem::path base_dir);

    std::filesystem::path base_dir;
    PathsConfig paths;
    std::vector<std::string> names;
    ShuffledTriplets triplets;
    std::vector<SavedEntry> entries;
    std::shared_ptr<SharedSolverResult> solver_result = std::make_shared<SharedSolverResult>();
    std::string status;
    std::size_t current = 0;
    std::optional<Point> hover;
    std::optional<Point> locked;
    float window_w = 500;
    float window_h = 1100;
    float tri_margin = 50;
    float tri_shift = 50;
    float entries_height = 200;
    float results_height = 400;
    bool sort_output = true;
    bool show_graph = false;
    bool draw_graph = false;
    std::array<float, 3> vertex_radii{0, 0, 0};
    // The triangle's drawing area as the window last laid it out.
    Rect area{0, 0, 0, 0};

    // True while triplets remain to be judged (the triangle state).
    bool judging() const { return current < triplets.size(); }
    Triangle triangle() const { return triangle_in(area, tri_margin, tri_shift); }
    // The names at the top, bottom-left and bottom-right corners of the current triplet.
    std::array<std::string, 3> corner_names() const;
    // `locked` when present, else `hover`.
    std::optional<Point> pick_point() const;

    // One animation frame of the corner halos towards the current pick point.
    void step_halos();
    // True when another frame would not visibly move any halo.
    bool halos_settled() const;
    // The pointer moved over the triangle area (a point) or left it (nothing).
    void pointer_at(std::optional<Point> point);
    // A primary click at `point` locks it.
    void click(Point point);
    // A primary double click unlocks, although its second click has locked again.
    void double_click();

    std::optional<PickText> pick_text() const;
    std::string next_label() const;
    std::string progress_text() const;
    std::string saved_entries_title() const;
    std::string saved_entries_text() const;

    // Saves the pick when it is inside the triangle and moves to the next triplet.
    void next();
    // Saves the pick, ends the judging and runs the solver; nothing while a solver runs.
    void run_now();
    // Ends the judging without saving.
    void skip_all();
    // Empties the entries and starts over with a fresh order; options are kept.
    void restart();
    // Writes the entries file and starts the solver on it; nothing while a solver runs, so
    // the file is never rewritten under a running solver.
    void run();
    // The status check made before every refresh: turns a finished run into the status.
    void update();

    bool solver_running() const;
    ResultsView results_view() const;

  private:
    void save_pick();
    void clear_pick();
};

}  // namespace pellora
