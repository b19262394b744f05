// What the table grid shows, worked out from the window state: the rows and columns in
// display order (by weight when a sort is chosen and results exist), each value cell's text
// and look, and the weights of the last run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "morvane/morvane.hpp"

namespace morvane {

struct GridColumn {
    std::string name;
    // The criterion's index in the subjects' value lists; absent for a name the table lacks.
    std::optional<std::size_t> index;
    // The criterion's weight text after a run ("-" when the record has none).
    std::string weight;
};

struct GridRow {
    std::string name;
    std::string weight;
};

// The grid of one state: rows and columns in display order. The weights are filled only
// after a run (has_weights); subject weights are shown in the weighed colour when
// subjects_weighed is set, criterion weights likewise.
struct Grid {
    std::vector<GridRow> rows;
    std::vector<GridColumn> columns;
    bool has_weights = false;
    bool subjects_weighed = false;
    bool criteria_weighed = false;
};

enum class CellKind {
    // No value: "*", not clickable.
    Missing,
    // Excluded by the table file: shown crossed out, not clickable.
    FileExcluded,
    // A value button, crossed out when its subject, criterion or cell is excluded.
    Value,
};

struct GridCell {
    CellKind kind = CellKind::Missing;
    // "*" or the value with two decimals.
    std::string text;
    // Whether a Value is drawn plain (subject, criterion and cell all included).
    bool included = false;
};

// Rows: with results, a sort order and a non-empty subjects weight list, the names of that
// list by weight (largest first for "Sort output", smallest first for "Reverse sort"; equal
// weights keep the list's order, weights that are not numbers go last); otherwise the
// subjects in table order. Columns: the same with the criteria.
Grid grid_of(const Morvane& state);

// The cell of `subject` in `column`.
GridCell cell_of(const Morvane& state, const std::string& subject, const GridColumn& column);

// A weight as the grid shows it: rounded half away from zero to 4 decimals, written with
// exactly 4.
std::string weight_text(double weight);

}  // namespace morvane
