// What the grid shows: display order by weight, value cells and their looks, weight texts.
#include "morvane/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel_testing/names.hpp"

namespace morvane {
namespace {

using varnel_testing::names_of;

// Subjects a, b, c, d and criteria x, y, z in table order.
Morvane table_state() {
    // Each index equals the position in its list, since it is taken from the size before the push.
    Morvane state;
    for (const char* name : {"a", "b", "c", "d"}) {
        state.subjects.push_back({name, state.subjects.size(), 0.0, 0.0});
    }
    for (const char* name : {"x", "y", "z"}) {
        state.criteria.push_back({name, state.criteria.size(), 0.0, 0.0});
    }
    // Row a has values for x and y and none for z. Row b ends after y, so z lies past its end; c
    // and d have no row at all.
    state.cell_values["a"] = {3.14159, 2.0, std::nullopt};
    state.cell_values["b"] = {-0.004, 1.0};
    return state;
}

TEST(GridOrder, TableOrderWithoutResultsOrWithoutSort) {
    Morvane state = table_state();
    state.sort_rovude = SortOrder::SortOutput;
    // With no output the sort setting is ignored, and weight texts are empty.
    const Grid before_run = grid_of(state);
    EXPECT_EQ(names_of(before_run.rows), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(names_of(before_run.columns), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_FALSE(before_run.has_weights);
    EXPECT_EQ(before_run.rows[0].weight, "");

    state.sort_rovude = SortOrder::NoSort;
    // An output without sorting keeps table order; a name with no weight shows "-", and 0.4 shows
    // "0.4000".
    state.last_output.emplace();
    state.last_output->subjects_weights = {{"d", 0.4}, {"a", 0.6}};
    const Grid unsorted = grid_of(state);
    EXPECT_EQ(names_of(unsorted.rows), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(unsorted.rows[1].weight, "-");
    EXPECT_EQ(unsorted.rows[3].weight, "0.4000");
}

TEST(GridOrder, SortedByWeightStableWithOnlyTheRecordsNames) {
    Morvane state = table_state();
    state.last_output.emplace();
    // The ties c and d keep table order, NaN goes last in both orders, and criteria without a
    // weight (y) leave the columns.
    state.last_output->subjects_weights = {{"c", 0.2}, {"a", 0.5}, {"b", NAN}, {"d", 0.2}};
    state.last_output->criteria_weights = {{"z", 0.25}, {"x", 0.75}};
    const struct {
        SortOrder order;
        std::vector<std::string> rows;
        std::vector<std::string> columns;
    } cases[] = {
        {SortOrder::SortOutput, {"a", "c", "d", "b"}, {"x", "z"}},
        {SortOrder::ReverseSort, {"c", "d", "a", "b"}, {"z", "x"}},
    };
    for (const auto& c : cases) {
        state.sort_rovude = c.order;
        const Grid grid = grid_of(state);
        EXPECT_EQ(names_of(grid.rows), c.rows);
        EXPECT_EQ(names_of(grid.columns), c.columns);
        // x has index 0 and z index 2, so the last column tells which way the criteria were
        // sorted.
        EXPECT_EQ(grid.columns.back().index, c.order == SortOrder::SortOutput ? 2u : 0u);
    }
}

// With no subject weights the rows keep table order, while the columns are still sorted by their
// weights, ascending under ReverseSort.
TEST(GridOrder, AnEmptyWeightListKeepsTableOrder) {
    Morvane state = table_state();
    state.sort_rovude = SortOrder::ReverseSort;
    state.last_output.emplace();
    state.last_output->criteria_weights = {{"z", 0.1}, {"y", 0.9}};
    const Grid grid = grid_of(state);
    EXPECT_EQ(names_of(grid.rows), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(names_of(grid.columns), (std::vector<std::string>{"z", "y"}));
    EXPECT_EQ(grid.rows[0].weight, "-");
    EXPECT_EQ(grid.columns[1].weight, "0.9000");
}

TEST(GridCells, TextsAndLooks) {
    Morvane state = table_state();
    // Cell (b, y) is excluded by the file; clicking b and y then excludes subject b and criterion
    // y.
    state.file_excluded_cells.insert({"b", "y"});
    state.click_subject("b");
    state.click_criterion("y");
    const Grid grid = grid_of(state);
    const GridColumn& x = grid.columns[0];
    const GridColumn& y = grid.columns[1];
    const GridColumn& z = grid.columns[2];
    const GridColumn unknown{"w", std::nullopt, ""};
    const struct {
        std::string subject;
        const GridColumn* column;
        CellKind kind;
        std::string text;
        bool included;
    } cases[] = {
        {"a", &x, CellKind::Value, "3.14", true},
        {"a", &y, CellKind::Value, "2.00", false},
        {"a", &z, CellKind::Missing, "*", false},
        {"a", &unknown, CellKind::Missing, "*", false},
        {"b", &x, CellKind::Value, "-0.00", false},
        {"b", &y, CellKind::FileExcluded, "1.00", false},
        {"b", &z, CellKind::Missing, "*", false},
        {"c", &x, CellKind::Missing, "*", false},
    };
    for (const auto& c : cases) {
        const GridCell cell = cell_of(state, c.subject, *c.column);
        EXPECT_EQ(cell.kind, c.kind) << c.subject << c.column->name;
        EXPECT_EQ(cell.text, c.text) << c.subject << c.column->name;
        EXPECT_EQ(cell.included, c.included) << c.subject << c.column->name;
    }
    // Including y again frees (a, y), while the click on (a, x) excludes that cell alone.
    state.click_criterion("y");
    state.click_cell("a", "x");
    EXPECT_TRUE(cell_of(state, "a", y).included);
    EXPECT_FALSE(cell_of(state, "a", x).included);
}

TEST(WeightText, RoundsHalfAwayFromZeroToFourDecimals) {
    const std::pair<double, const char*> cases[] = {
        {0.123456, "0.1235"}, {0.5, "0.5000"}, {0.00005, "0.0001"}, {-0.00004, "-0.0000"}};
    for (const auto& [weight, text] : cases) EXPECT_EQ(weight_text(weight), text) << weight;
}

}  // namespace
}  // namespace morvane
