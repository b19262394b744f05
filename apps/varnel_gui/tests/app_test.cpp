/*
 * Tests MyApp, the window's state without any widgets. The tests cover the starting values, the
 * checks on the number fields and how they gate Run, and the mapping from the sort choice to its
 * two flags. They also cover building FlowArgs from the text fields, how a run outcome replaces or
 * keeps the output, a real run on cycle.dat in a temporary working folder, the folder Browse
 * starts in and the file choice that Browse returns.
 */
#include "varnel_gui/app.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "varnel_testing/temp_dir.hpp"

namespace {

using varnel_gui::AggregationUi;
using varnel_gui::GuiSort;
using varnel_gui::MyApp;
using Keys = std::vector<std::string>;

// Uses an empty configuration and a base folder that need not exist, so browse_start falls back to
// it unless the data folder is created.
MyApp new_app() { return MyApp("/opt/varnel", my::AppConfig{}); }

TEST(MyApp, StartsWithEmptyFieldsAndNothingToRun) {
    const MyApp app = new_app();
    EXPECT_EQ(app.base_dir, "/opt/varnel");
    EXPECT_TRUE(app.file_path.empty());
    EXPECT_TRUE(app.output_lines.empty());
    EXPECT_FALSE(app.last_error);
    EXPECT_EQ(app.sort, GuiSort::Nosort);
    EXPECT_EQ(app.aggregation, AggregationUi::None);
    EXPECT_TRUE(app.invalid_keys().empty());
    EXPECT_FALSE(app.run_enabled());
}

TEST(MyApp, ValidationOfTheNumberFields) {
    struct Case {
        std::string base, norm, lo, hi;
        Keys invalid;
    };
    // Each row gives the base, norm, x range min and max fields and the keys expected invalid.
    // Empty fields pass. A base must parse whole (no spaces, comma or trailing letters) and exceed
    // 1, so "1" and "-Infinity" fail while "1.0001" and "inf" pass. A norm must exceed 0, and
    // "nan" passes in every field. A range is judged only when min is filled: then max must parse
    // and be above it, so "3","3" and "2","x" fail but "","x" passes.
    const Case cases[] = {
        {"", "", "", "", {}},
        {"1", "", "", "", {"base"}},
        {"0.5", "", "", "", {"base"}},
        {"1.0001", "", "", "", {}},
        {"abc", "", "", "", {"base"}},
        {" 2", "", "", "", {"base"}},
        {"2 ", "", "", "", {"base"}},
        {"1,5", "", "", "", {"base"}},
        {"2x", "", "", "", {"base"}},
        {"2e0", "", "", "", {}},
        {".5e1", "", "", "", {}},
        {"inf", "", "", "", {}},
        {"-Infinity", "", "", "", {"base"}},
        {"nan", "NaN", "NAN", "1", {}},
        {"", "0", "", "", {"norm"}},
        {"", "-1", "", "", {"norm"}},
        {"", "0.1", "", "", {}},
        {"", "four", "", "", {"norm"}},
        {"", "", "3", "3", {"xrange"}},
        {"", "", "5", "2", {"xrange"}},
        {"", "", "2", "5", {}},
        {"", "", "2", "", {}},
        {"", "", "", "x", {}},
        {"", "", "2", "x", {"xrange"}},
        {"1", "0", "3", "3", {"base", "norm", "xrange"}},
    };
    for (const Case& c : cases) {
        MyApp app = new_app();
        app.file_path = "run.dat";
        app.base_text = c.base;
        app.norm_text = c.norm;
        app.xrange_min_text = c.lo;
        app.xrange_max_text = c.hi;
        // Joins the four fields with '|' so a failed expectation names its row.
        const std::string fields = c.base + "|" + c.norm + "|" + c.lo + "|" + c.hi;
        EXPECT_EQ(app.invalid_keys(), c.invalid) << fields;
        // With a file path set, Run is enabled exactly when no field is invalid.
        EXPECT_EQ(app.run_enabled(), c.invalid.empty()) << fields;
    }
}

TEST(MyApp, RunNeedsAFlowFile) {
    MyApp app = new_app();
    app.base_text = "2";
    EXPECT_FALSE(app.run_enabled());
    // Only an empty path blocks Run; a path of one space counts as given.
    app.file_path = " ";
    EXPECT_TRUE(app.run_enabled());
}

TEST(MyApp, SortChoiceSetsTheSortFlags) {
    struct Case {
        GuiSort choice;
        bool sort_output, reverse_sort_output;
        std::string closed, entry;
    };
    const Case cases[] = {
        {GuiSort::Max, true, false, "Max", "Max first"},
        {GuiSort::Min, false, true, "Min", "Min first"},
        {GuiSort::Nosort, false, false, "Nosort", "Nosort"},
    };
    for (const Case& c : cases) {
        MyApp app = new_app();
        // Max is chosen first so that each case also checks that a later choice clears the flags
        // Max set.
        app.set_sort(GuiSort::Max);
        app.set_sort(c.choice);
        EXPECT_EQ(app.sort, c.choice);
        EXPECT_EQ(app.sort_output, c.sort_output) << c.closed;
        EXPECT_EQ(app.reverse_sort_output, c.reverse_sort_output) << c.closed;
        EXPECT_EQ(varnel_gui::sort_name(c.choice), c.closed);
        // sort_name is the short text shown when the box is closed; sort_entry is the text of the
        // list entry.
        EXPECT_EQ(varnel_gui::sort_entry(c.choice), c.entry);
    }
}

TEST(MyApp, FlowArgsFromTheFields) {
    MyApp empty = new_app();
    empty.file_path = " data/run.dat";
    // Empty fields give the defaults: base 1.5, no norm, no x range, no aggregation and every flag
    // off. The path is passed on untouched, leading space included.
    const engine::FlowArgs defaults = empty.flow_args();
    EXPECT_EQ(engine::to_string(defaults),
              " base: 1.5\n arcs_norm: none\n aggregation: none\n   --file:  data/run.dat");
    EXPECT_EQ(defaults.file, " data/run.dat");
    EXPECT_EQ(defaults.config, "");
    EXPECT_FALSE(defaults.cosmetics.xrange);
    EXPECT_FALSE(defaults.draw_graph || defaults.show_graph || defaults.flow_analysis ||
                 defaults.save_results || defaults.cosmetics.log_input ||
                 defaults.cosmetics.sort_output || defaults.cosmetics.reverse_sort_output);

    MyApp full = new_app();
    full.file_path = "run.dat";
    full.base_text = "2";
    full.norm_text = "4";
    full.xrange_min_text = "-1.5";
    // "2e1" is parsed as a number, so the x range prints as -1.5,20.
    full.xrange_max_text = "2e1";
    full.aggregation = AggregationUi::Average;
    full.set_sort(GuiSort::Min);
    // The chained assignment sets all five flags to true.
    full.log_input = full.draw_graph = full.show_graph = full.flow_analysis = full.save_results =
        true;
    const engine::FlowArgs args = full.flow_args();
    EXPECT_EQ(engine::to_string(args),
              " base: 2\n log_input: true\n xrange: -1.5,20\n arcs_norm: 4\n"
              " aggregation: Average\n   --file: run.dat");
    EXPECT_TRUE(args.draw_graph && args.show_graph && args.flow_analysis && args.save_results);
    EXPECT_FALSE(args.cosmetics.sort_output);
    EXPECT_TRUE(args.cosmetics.reverse_sort_output);

    full.aggregation = AggregationUi::Sum;
    // With one end of the range empty, flow_args drops the x range altogether.
    full.xrange_max_text.clear();
    EXPECT_EQ(full.flow_args().cosmetics.aggregation, my::Aggregation::Sum);
    EXPECT_FALSE(full.flow_args().cosmetics.xrange);
}

TEST(MyApp, RunOutcomes) {
    MyApp app = new_app();
    // A failure sets last_error and leaves output_lines as they were.
    app.apply(varnel_gui::RunOutcome(tl::unexpect, "first failure"));
    EXPECT_EQ(app.last_error, "first failure");
    EXPECT_TRUE(app.output_lines.empty());

    // A success clears the error and replaces the lines.
    app.apply(std::vector<std::string>{"a", "b"});
    EXPECT_FALSE(app.last_error);
    EXPECT_EQ(app.output_lines, (std::vector<std::string>{"a", "b"}));

    // A later failure keeps the last successful lines under the new error.
    app.apply(varnel_gui::RunOutcome(tl::unexpect, "second failure"));
    EXPECT_EQ(app.last_error, "second failure");
    EXPECT_EQ(app.output_lines, (std::vector<std::string>{"a", "b"}));
}

TEST(MyApp, RunOnARealFlowFileKeepsItsLines) {
    const varnel_testing::TempDir dir("varnel_gui_app_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    dir.write("flow.config", "");
    // The run needs an empty flow.config and cycle.dat in the working folder, because the file is
    // named relatively.
    varnel_testing::copy_into(dir, TEST_DATA_DIR "/cycle.dat");
    MyApp app = new_app();
    app.file_path = "cycle.dat";
    app.set_sort(GuiSort::Max);
    app.run();
    ASSERT_FALSE(app.last_error) << *app.last_error;
    // Sorted by potential, largest first.
    const std::vector<std::string> rows(app.output_lines.begin() + 8,
                                        app.output_lines.begin() + 12);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "      4        D     2.5000    0.5394",
                        "      3        C     0.5000    0.2397",
                        "      2        B    -0.8333    0.1396",
                        "      1        A    -2.1667    0.0813",
                    }));
    const std::vector<std::string> lines = app.output_lines;

    app.file_path = "gone.dat";
    // The missing file fails the run, and the lines of the earlier run stay as they were.
    app.run();
    EXPECT_EQ(app.last_error,
              "Improper input formatting: \"gone.dat\"\n  [Caused by] File not found: 'gone.dat'.");
    EXPECT_EQ(app.output_lines, lines);
}

TEST(MyApp, BrowseStartsInTheDataFolderWhenItExists) {
    const varnel_testing::TempDir dir("varnel_gui_app_");
    const varnel_testing::WorkingDirectory cwd(dir.path());
    MyApp app = new_app();
    app.config.paths.data_input_dir = (dir.path() / "data").string();
    // The data folder does not exist yet, so Browse starts in base_dir.
    EXPECT_EQ(app.browse_start(), "/opt/varnel");
    std::filesystem::create_directory(dir.path() / "data");
    EXPECT_EQ(app.browse_start(), dir.path() / "data");
    EXPECT_EQ(app.base_dir_label(), "base_dir: /opt/varnel");
    EXPECT_EQ(app.data_input_dir_label(), "data_input_dir: " + (dir.path() / "data").string());

    // An empty base folder still gives the label with its prefix.
    MyApp plain("", my::AppConfig{});
    EXPECT_EQ(plain.base_dir_label(), "base_dir: ");
}

TEST(MyApp, ChosenFileReplacesThePathAndCancelKeepsIt) {
    MyApp app = new_app();
    app.file_path = "typed.dat";
    // nullopt stands for a cancelled dialog: the typed path stays.
    app.choose_file(std::nullopt);
    EXPECT_EQ(app.file_path, "typed.dat");
    app.choose_file("/data/chosen.dat");
    EXPECT_EQ(app.file_path, "/data/chosen.dat");
}

}  // namespace
