// The window state without a display: loading tables into it, from a path or through the
// file dialog.
#include "morvane/morvane.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "loaded_state.hpp"
#include "varnel_testing/names.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace morvane {
namespace {

using varnel_testing::names_of;

namespace fs = std::filesystem;

// The file's exclusion of cell (b,z) is expected twice. It appears as a false entry in the
// window's cell map, which clicks also change, and in a separate set that holds only what the file
// excluded. Flow norms per criterion and the x range also come from the file, and the label is the
// bare file name without its folder.
TEST(LoadFile, TextTableGivesValuesFileExclusionsFlowNormsAndXrange) {
    Loaded loaded(kData / "scores.txt");
    const Morvane& state = loaded.state;

    EXPECT_EQ(state.load_error, std::nullopt);
    EXPECT_EQ(state.current_file, fs::path(loaded.path));
    EXPECT_EQ(names_of(state.subjects), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(names_of(state.criteria), (std::vector<std::string>{"x", "y", "z"}));
    // cell_values is keyed by subject and holds one value per criterion, in criteria order: c's
    // row reads 4, 10 and 13 for x, y and z.
    EXPECT_EQ(state.cell_values.at("c"), (table::Values{4.0, 10.0, 13.0}));
    EXPECT_EQ(state.subject_included,
              (Included{{"a", true}, {"b", true}, {"c", true}, {"d", true}}));
    EXPECT_EQ(state.criterion_included, (Included{{"x", true}, {"y", true}, {"z", true}}));
    EXPECT_EQ(state.cell_included, (std::map<table::CellName, bool>{{{"b", "z"}, false}}));
    EXPECT_EQ(state.file_excluded_cells, (std::set<table::CellName>{{"b", "z"}}));
    EXPECT_TRUE(state.file_excluded_subjects.empty());
    // A criterion that has no norm in the file still gets a key, with empty text. The editable
    // texts and the file's own norms start out equal.
    const std::map<std::string, std::string> norms{{"x", "7"}, {"y", ""}, {"z", "7"}};
    EXPECT_EQ(state.criteria_flow_norm_texts, norms);
    EXPECT_EQ(state.file_criteria_flow_norms, norms);
    EXPECT_TRUE(state.subjects_flow_norm_texts.empty());
    EXPECT_EQ(state.xrange_min_text, "0");
    EXPECT_EQ(state.xrange_max_text, "10");
    EXPECT_EQ(state.base_text, "");
    EXPECT_EQ(state.file_label(), "scores.txt");
}

// This CSV table gives its norms per subject instead of per criterion. It has no exclusions and no
// x range, so the cell map stays empty, and criterion x is read with weight 2.
TEST(LoadFile, CsvTableGivesSubjectFlowNormsAndNoExclusions) {
    Loaded loaded(kData / "scores.csv");
    const Morvane& state = loaded.state;

    EXPECT_EQ(state.load_error, std::nullopt);
    EXPECT_EQ(names_of(state.subjects), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names_of(state.criteria), (std::vector<std::string>{"x", "y"}));
    // A missing value is held as nullopt, so it keeps its place in the row.
    EXPECT_EQ(state.cell_values.at("b"), (table::Values{1.0, std::nullopt}));
    EXPECT_EQ(state.subjects_flow_norm_texts,
              (std::map<std::string, std::string>{{"a", "7"}, {"b", ""}, {"c", "7"}}));
    EXPECT_TRUE(state.criteria_flow_norm_texts.empty());
    EXPECT_TRUE(state.cell_included.empty());
    EXPECT_EQ(state.criteria[0].weight, 2.0);
    EXPECT_EQ(state.xrange_min_text, "");
}

// Each case holds the two fields before the reload and the texts expected after it. The file's
// range of 0..10 fills the fields only when both are blank, and whitespace counts as blank. One
// blank field beside a filled one stays blank and is not half filled.
TEST(LoadFile, XrangeFillsOnlyTwoBlankFields) {
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"", "", "0", "10"}, {" ", "\t", "0", "10"}, {"0", "", "0", ""},
        {"", "5", "", "5"},  {"1", "2", "1", "2"},
    };
    for (const auto& [lo, hi, shown_lo, shown_hi] : cases) {
        // Each case loads a fresh copy, so no case sees fields left behind by another.
        Loaded loaded(kData / "scores.txt");
        loaded.state.xrange_min_text = lo;
        loaded.state.xrange_max_text = hi;
        loaded.state.load_file(loaded.path);
        EXPECT_EQ(loaded.state.xrange_min_text, shown_lo) << lo << "," << hi;
        EXPECT_EQ(loaded.state.xrange_max_text, shown_hi) << lo << "," << hi;
    }
}

// The reload drops the click on (a,x) and the exclusion of subject c. Only the file's own
// exclusion of cell (b,z) remains.
TEST(LoadFile, ANewTableReplacesHandMadeExclusions) {
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    state.click_cell("a", "x");
    state.click_subject("c");
    state.load_file(loaded.path);
    EXPECT_EQ(state.cell_included, (std::map<table::CellName, bool>{{{"b", "z"}, false}}));
    EXPECT_TRUE(state.subject_is_included("c"));
}

// A reload that cannot read the file clears the table, its values, the norm texts and the overall
// flow norm field. current_file is kept, so a later reload still targets the same path.
TEST(LoadFile, ReloadAfterTheFileWasRemovedShowsTheReadErrorAndKeepsTheFile) {
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    state.flow_norm_text = "3";
    fs::remove(loaded.path);

    // The reload goes through current_file, the path the first load stored.
    state.load_file(*state.current_file);

    EXPECT_EQ(state.load_error,
              fmt::format("Read error: [I/O ERROR] File: '{}' not found", loaded.path));
    EXPECT_FALSE(state.table_loaded());
    EXPECT_TRUE(state.cell_values.empty());
    EXPECT_TRUE(state.criteria_flow_norm_texts.empty());
    EXPECT_EQ(state.flow_norm_text, "");
    EXPECT_EQ(state.current_file, fs::path(loaded.path));
}

// This build fails only under self-duality, so the mode is set before the load. After a build
// error current_file stays unset, unlike after the read error above, where it was kept.
TEST(LoadFile, BuildErrorLeavesNoTable) {
    const varnel_testing::TempDir dir("morvane_state_");
    // With self-duality the excluded criterion x is also excluded as a subject, which the
    // table does not have.
    const std::string path =
        dir.write("t.txt",
                  "[objects]\nsubjects = a, b;\ncriteria = x, y;\n[exclude]\ncriteria = x;\n"
                  "[data]\n1, 2;\n3, 4;\n");
    Morvane state;
    state.set_solver_mode(table::SolverMode::SelfDuality);
    state.load_file(path);
    EXPECT_EQ(state.load_error, "Build error: [BUILD ERROR] Subject 'x' not found");
    EXPECT_FALSE(state.table_loaded());
    EXPECT_EQ(state.current_file, std::nullopt);
}

// A file of a kind the loader does not take is passed over without an error and without a table,
// but current_file still records its path.
TEST(LoadFile, AFileOfAnotherKindGivesNoTableAndNoError) {
    const varnel_testing::TempDir dir("morvane_state_");
    const std::string path = dir.write("t.dat", "x");
    Morvane state;
    state.load_file(path);
    EXPECT_EQ(state.load_error, std::nullopt);
    EXPECT_FALSE(state.table_loaded());
    EXPECT_EQ(state.current_file, fs::path(path));
}

// Each call to start_file_dialog returns a new receiver, and only the latest one is accepted. A
// path sent to the first receiver is dropped. A cancelled choice (nullopt) on the latest receiver
// leaves it pending. A path on the latest receiver loads the table and clears file_receiver.
TEST(FileDialog, OnlyTheLastClicksChoiceLoads) {
    Morvane state;
    const std::string path = (kData / "scores.txt").string();
    const auto first = state.start_file_dialog();
    const auto second = state.start_file_dialog();
    state.receive_file(first, path);
    EXPECT_FALSE(state.table_loaded());
    state.receive_file(second, std::nullopt);
    EXPECT_EQ(state.file_receiver, second);
    state.receive_file(second, path);
    EXPECT_TRUE(state.table_loaded());
    EXPECT_EQ(state.file_receiver, std::nullopt);
}

}  // namespace
}  // namespace morvane
