// The window state without a display: the settings of a run, runs of every method with their
// whole report, the failure prefixes, what clicks and the solver mode do to the exclusions,
// and the texts the Results panel shows.
#include "morvane/morvane.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "loaded_state.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// The table engine's own reviewed reports of the alternating methods.
const fs::path kTableData = kData / ".." / ".." / ".." / "table" / "tests" / "data";

// One case of the parameterised test: a name, a function that sets fields of a fresh state, and a
// function that makes the matching change to a default engine::TableArgs.
struct ArgsCase {
    std::string name;
    void (*set)(Morvane&);
    void (*expect)(engine::TableArgs&);
};

// Lets gtest print a case by its name in test names and failure messages, instead of as raw bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class BuildArgsTest : public testing::TestWithParam<ArgsCase> {};

// Each case changes some fields of a fresh state and the matching fields of the default
// record; the rest of the record must stay as it is.
TEST_P(BuildArgsTest, FieldsBecomeTheRecord) {
    const auto& c = GetParam();
    Morvane state;
    c.set(state);
    engine::TableArgs expected;
    // A fresh state solves by criteria, so the expected record starts with that flag set. Cases
    // for the other modes clear it again.
    expected.by_criteria = true;
    c.expect(expected);

    // build_args turns the window's text fields into numbers. A text is trimmed first, and a field
    // stays at its default when the text does not parse whole as a number.
    const engine::TableArgs args = state.build_args();

    EXPECT_EQ(args.cosmetics.base, expected.cosmetics.base);
    EXPECT_EQ(args.cosmetics.arcs_norm, expected.cosmetics.arcs_norm);
    EXPECT_EQ(args.cosmetics.xrange, expected.cosmetics.xrange);
    EXPECT_EQ(args.cosmetics.log_input, expected.cosmetics.log_input);
    EXPECT_EQ(args.cosmetics.sort_output, expected.cosmetics.sort_output);
    EXPECT_EQ(args.cosmetics.reverse_sort_output, expected.cosmetics.reverse_sort_output);
    EXPECT_EQ(args.cosmetics.aggregation, expected.cosmetics.aggregation);
    EXPECT_EQ(args.flow_norm, expected.flow_norm);
    EXPECT_EQ(args.file, expected.file);
    // These fields are checked against fixed values, not against the expected record: a fresh
    // state with no table must leave all three exclusion lists unset and the test flag off.
    EXPECT_EQ(args.excluded_criteria, std::nullopt);
    EXPECT_EQ(args.excluded_subjects, std::nullopt);
    EXPECT_EQ(args.excluded_cells, std::nullopt);
    EXPECT_EQ(args.by_criteria, expected.by_criteria);
    EXPECT_EQ(args.by_subjects, expected.by_subjects);
    EXPECT_EQ(args.duality_by_criteria, expected.duality_by_criteria);
    EXPECT_EQ(args.self_duality, expected.self_duality);
    EXPECT_FALSE(args.test);
    EXPECT_EQ(args.init_to_ones, expected.init_to_ones);
    EXPECT_EQ(args.normalization, expected.normalization);
    EXPECT_EQ(args.save_markdown, expected.save_markdown);
}

// The cases cover every group of fields. A current_file path holding a byte that is not valid
// UTF-8 leaves file unset, in the same way as a text that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Fields, BuildArgsTest,
    testing::Values(
        ArgsCase{"Defaults", [](Morvane&) {}, [](engine::TableArgs&) {}},
        ArgsCase{"NumbersTrimmed",
                 [](Morvane& s) {
                     // Whitespace around a number is trimmed and exponent notation is accepted: "
                     // 2" gives 2, "1e1" gives 10 and a tab before 0.5 gives 0.5.
                     s.base_text = " 2 ";
                     s.arcs_norm_text = "1e1";
                     s.flow_norm_text = "\t0.5";
                 },
                 [](engine::TableArgs& a) {
                     a.cosmetics.base = 2.0;
                     a.cosmetics.arcs_norm = 10.0;
                     a.flow_norm = 0.5;
                 }},
        ArgsCase{"TextsThatAreNoNumbers",
                 [](Morvane& s) {
                     // None of these texts parses whole as a number: "two", "1 0" with a space
                     // inside it, and " " with only a space. All three fields stay at their
                     // defaults.
                     s.base_text = "two";
                     s.arcs_norm_text = "1 0";
                     s.flow_norm_text = " ";
                 },
                 [](engine::TableArgs&) {}},
        ArgsCase{"XrangeBothEnds",
                 [](Morvane& s) {
                     s.xrange_min_text = "-1";
                     s.xrange_max_text = " 3";
                 },
                 [](engine::TableArgs& a) {
                     // The range is set only when both ends parse. With only the minimum filled
                     // in, as in the next case, xrange stays unset.
                     a.cosmetics.xrange = engine::Range{-1.0, 3.0};
                 }},
        ArgsCase{"XrangeOneEnd", [](Morvane& s) { s.xrange_min_text = "1"; },
                 [](engine::TableArgs&) {}},
        ArgsCase{"SortOutput",
                 [](Morvane& s) {
                     // The sort choice maps onto two separate flags, one for each order. log_input
                     // is copied as it is.
                     s.sort_rovude = SortOrder::SortOutput;
                     s.log_input = true;
                 },
                 [](engine::TableArgs& a) {
                     a.cosmetics.sort_output = true;
                     a.cosmetics.log_input = true;
                 }},
        ArgsCase{"ReverseSort", [](Morvane& s) { s.sort_rovude = SortOrder::ReverseSort; },
                 [](engine::TableArgs& a) { a.cosmetics.reverse_sort_output = true; }},
        ArgsCase{"AggregationAverage",
                 [](Morvane& s) { s.aggregation_rovude = my::Aggregation::Average; },
                 [](engine::TableArgs& a) { a.cosmetics.aggregation = my::Aggregation::Average; }},
        ArgsCase{"AggregationSum", [](Morvane& s) { s.aggregation_rovude = my::Aggregation::Sum; },
                 [](engine::TableArgs& a) { a.cosmetics.aggregation = my::Aggregation::Sum; }},
        ArgsCase{"File", [](Morvane& s) { s.current_file = "data/t.txt"; },
                 [](engine::TableArgs& a) { a.file = "data/t.txt"; }},
        ArgsCase{"FileNotUtf8", [](Morvane& s) { s.current_file = "data/\xff.txt"; },
                 [](engine::TableArgs&) {}},
        ArgsCase{"BySubjects", [](Morvane& s) { s.solver_mode = table::SolverMode::BySubjects; },
                 [](engine::TableArgs& a) {
                     // Every mode other than by criteria clears by_criteria and sets its own flag,
                     // so in each of these cases exactly one mode flag is set.
                     a.by_criteria = false;
                     a.by_subjects = true;
                 }},
        ArgsCase{"Duality", [](Morvane& s) { s.solver_mode = table::SolverMode::Duality; },
                 [](engine::TableArgs& a) {
                     a.by_criteria = false;
                     a.duality_by_criteria = true;
                 }},
        ArgsCase{"SelfDuality", [](Morvane& s) { s.solver_mode = table::SolverMode::SelfDuality; },
                 [](engine::TableArgs& a) {
                     a.by_criteria = false;
                     a.self_duality = true;
                 }},
        ArgsCase{"CheckBoxes",
                 [](Morvane& s) {
                     // The three check boxes are copied to the record unchanged.
                     s.init_to_ones = true;
                     s.normalization = true;
                     s.save_markdown = true;
                 },
                 [](engine::TableArgs& a) {
                     a.init_to_ones = true;
                     a.normalization = true;
                     a.save_markdown = true;
                 }}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return info.param.name; });

TEST(RunAnalysis, ByCriteriaGivesTheSubjectsPotentialsStretchedOntoTheFilesXrange) {
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    // With save_markdown on, a by-criteria run writes its report into a folder beside the table.
    // That folder is named after the table's stem.
    state.save_markdown = true;

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    // Potentials -3, -2, 1, 4 stretched onto 0..10; weights 8/27, 4/9, 3/2, 81/16 over
    // their sum.
    EXPECT_EQ(state.results_text,
              "    idx     subj  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      1        a     0.0000    0.0406\n"
              "      2        b     1.4286    0.0609\n"
              "      3        c     5.7143    0.2054\n"
              "      4        d    10.0000    0.6932\n"
              "\n"
              "  Excluded cells: (b,z)\n"
              "\n");
    ASSERT_TRUE(state.last_output.has_value());
    // The window keeps the weights, not the graphs they came from.
    EXPECT_TRUE(state.last_output->criteria_graphs.empty());
    EXPECT_TRUE(state.last_output->subjects_graphs.empty());
    // After a successful run the results panel is shown, and only the kind that was weighed has
    // its flag set. By criteria, that kind is the subjects.
    EXPECT_TRUE(state.show_results);
    EXPECT_TRUE(state.subjects_weighed);
    EXPECT_FALSE(state.criteria_weighed);
    // The copy of the table sits in the temporary folder, so the saved report is found there, and
    // the panel shows its full path.
    const fs::path saved = loaded.dir.path() / "scores_output" / "scores.results.md";
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(state.saved_to_text(), "💾 Saved to: " + saved.string());
}

TEST(RunAnalysis, BySubjectsGivesTheCriteriaPotentials) {
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    state.set_solver_mode(table::SolverMode::BySubjects);
    // The file's x range wins over the fields'.
    state.xrange_min_text = "-10";
    state.xrange_max_text = "8";

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    // Potentials -5, 1, 4 stretched onto 0..10; weights 1.5 raised to each over their sum.
    EXPECT_EQ(state.results_text,
              "    idx     crit  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      1        x     0.0000    0.0197\n"
              "      2        y     6.6667    0.2241\n"
              "      3        z    10.0000    0.7563\n"
              "\n"
              "  Excluded cells: (b,z)\n"
              "\n");
    EXPECT_FALSE(state.subjects_weighed);
    EXPECT_TRUE(state.criteria_weighed);
    // save_markdown was left off, so nothing was saved and no saved-to line is offered.
    EXPECT_EQ(state.saved_to_text(), std::nullopt);
}

// In duality both subjects and criteria are weighed. The whole report is compared with the
// engine's reference text for this table.
TEST(RunAnalysis, DualityWithTheOverallFlowNormAndReverseSort) {
    Loaded loaded(kTableData / "cars.txt");
    Morvane& state = loaded.state;
    state.set_solver_mode(table::SolverMode::Duality);
    state.flow_norm_text = "1";
    state.sort_rovude = SortOrder::ReverseSort;
    state.save_markdown = true;

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    EXPECT_EQ(state.results_text,
              varnel_testing::read_file(kTableData / "expected" / "cars_duality.txt"));
    EXPECT_TRUE(state.subjects_weighed);
    EXPECT_TRUE(state.criteria_weighed);
    // save_markdown is on, yet no output folder appears in duality. This agrees with
    // saving_offered being false for this mode, as shown in the panel texts test.
    EXPECT_FALSE(fs::exists(loaded.dir.path() / "cars_output"));
    EXPECT_EQ(state.saved_to_text(), std::nullopt);
}

TEST(RunAnalysis, SelfDualityDoesNotNormalize) {
    Loaded loaded(kTableData / "league.txt");
    Morvane& state = loaded.state;
    state.set_solver_mode(table::SolverMode::SelfDuality);
    // Normalization is asked for, but a self-duality run leaves both normalized flags false.
    state.normalization = true;

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    EXPECT_EQ(state.results_text,
              varnel_testing::read_file(kTableData / "expected" / "league_self_duality.txt"));
    EXPECT_FALSE(state.last_output->criteria_normalized);
    EXPECT_FALSE(state.last_output->subjects_normalized);
}

TEST(RunAnalysis, TheWindowsExclusionsAndFlowNormFieldsApply) {
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    // The clicks exclude subject d and criterion y for this run only, on top of the file's
    // exclusion of cell (b,z).
    state.click_subject("d");
    state.click_criterion("y");
    // Without flow norms x (0, 1, 4 over a, b, c) and z (9, 13 over a, c) agree; the file's
    // norm of 7 would scale both by 7/4 and change the weights.
    state.criteria_flow_norm_texts["x"] = "";
    // Both an empty text and a whitespace-only text remove the file's norm for that criterion.
    // Neither one is read as zero.
    state.criteria_flow_norm_texts["z"] = " ";

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    // Potentials -5/3, -2/3, 7/3 stretched onto 0..10.
    EXPECT_EQ(state.results_text,
              "    idx     subj  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      1        a     0.0000    0.1322\n"
              "      2        b     2.5000    0.1983\n"
              "      3        c    10.0000    0.6694\n"
              "\n"
              "  Excluded subjects: d\n"
              "  Excluded criteria: y\n"
              "  Excluded cells: (b,z)\n"
              "\n");
}

// A name that only the table file excluded, included again in the window, takes part in the
// run: the window's empty list of that kind replaces the file's.
TEST(RunAnalysis, ANameTheFileExcludedAndTheWindowIncludedIsWeighed) {
    // Each case excludes one name in the file, switches to the mode that weighs that kind, and
    // clicks the name back in. The weighed names must then include it.
    struct Case {
        std::string exclude;
        table::SolverMode mode;
        void (*click)(Morvane&);
        std::vector<std::string> weighed;
    };
    const Case cases[] = {
        {"subjects = b;",
         table::SolverMode::ByCriteria,
         [](Morvane& s) { s.click_subject("b"); },
         {"a", "b", "c"}},
        {"criteria = y;",
         table::SolverMode::BySubjects,
         [](Morvane& s) { s.click_criterion("y"); },
         {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        const varnel_testing::TempDir dir("morvane_state_");
        Morvane state;
        state.load_file(dir.write("t.txt",
                                  "[objects]\nsubjects = a, b, c;\ncriteria = x, y, z;\n"
                                  "[exclude]\n" +
                                      c.exclude +
                                      "\n"
                                      "[data]\n0, 5, 9;\n1, 6, 10;\n4, 9, 13;\n"));
        ASSERT_EQ(state.load_error, std::nullopt);
        state.set_solver_mode(c.mode);
        c.click(state);

        state.run_analysis();

        ASSERT_EQ(state.run_error, std::nullopt) << c.exclude;
        // A run by criteria weighs the subjects and a run by subjects weighs the criteria, so the
        // list to read depends on the mode.
        const auto& weights = c.mode == table::SolverMode::ByCriteria
                                  ? state.last_output->subjects_weights
                                  : state.last_output->criteria_weights;
        std::vector<std::string> weighed;
        for (const auto& [name, weight] : weights) weighed.push_back(name);
        EXPECT_EQ(weighed, c.weighed) << c.exclude;
        // No excluded line appears at all, because the file's only exclusion was undone by the
        // click.
        EXPECT_EQ(state.results_text.find("Excluded"), std::string::npos) << state.results_text;
    }
}

TEST(RunAnalysis, ACellOfNamesWithCommasAndParenthesesIsExcluded) {
    Loaded loaded(kTableData / "names.csv");
    Morvane& state = loaded.state;
    // The names contain a comma and parentheses and are passed as they are. The report prints the
    // pair in parentheses, split by a bare comma, without escaping.
    state.click_cell("Smith, J", "Price (EUR)");

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    // Without Smith's price of 9 the two columns differ by a shift of 5 and agree on the
    // subject potentials of the sizes 5, 6 and 10; that price would pull Smith upwards.
    EXPECT_EQ(state.results_text,
              "    idx     subj  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      1 Smith, J    -2.0000    0.0991\n"
              "      2      Doe    -1.0000    0.1486\n"
              "      3    (Lee)     3.0000    0.7523\n"
              "\n"
              "  Excluded cells: (Smith, J,Price (EUR))\n"
              "\n");
    EXPECT_FALSE(state.cell_is_included("Smith, J", "Price (EUR)"));
}

// One case of a failing run: its name, a setup given the state and the table's path, the expected
// error text, and the weighed flags expected afterwards.
struct FailureCase {
    std::string name;
    void (*prepare)(Morvane&, const std::string& path);
    std::string message;  // "{}" stands for the table's path
    bool subjects_weighed;
    bool criteria_weighed;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RunFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, ShowsTheStepsMessageAndNoResults) {
    const auto& c = GetParam();
    Loaded loaded(kData / "scores.txt");
    Morvane& state = loaded.state;
    // The first run succeeds and fills results_text and last_output, so the test can check that
    // the failed run clears both.
    state.run_analysis();
    ASSERT_EQ(state.run_error, std::nullopt);
    // Both flags are cleared before the setup, so their final values show only what the setup and
    // the failed run set.
    state.subjects_weighed = state.criteria_weighed = false;
    c.prepare(state, loaded.path);

    state.run_analysis();

    // fmt::runtime is needed because the message is a run-time string, not a compile-time format
    // string.
    EXPECT_EQ(state.run_error, fmt::format(fmt::runtime(c.message), loaded.path));
    EXPECT_EQ(state.results_text, "");
    EXPECT_EQ(state.last_output, std::nullopt);
    EXPECT_EQ(state.subjects_weighed, c.subjects_weighed);
    EXPECT_EQ(state.criteria_weighed, c.criteria_weighed);
    // Whatever step fails, the loaded table stays loaded.
    EXPECT_TRUE(state.table_loaded());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RunFailureTest,
    testing::Values(
        FailureCase{"FileRemoved", [](Morvane&, const std::string& path) { fs::remove(path); },
                    "Read error: [I/O ERROR] File: '{}' not found", false, false},
        FailureCase{"NameGoneFromTheFile",
                    [](Morvane& s, const std::string& path) {
                        // Subject d is excluded in the window, and then the file is rewritten
                        // without d. The exclusion now names a subject the file no longer has,
                        // which is rejected when the exclusions are read.
                        s.click_subject("d");
                        std::ofstream(path) << "[objects]\nsubjects = a, b, c;\ncriteria = x, y;\n"
                                               "[data]\n1, 2;\n3, 4;\n5, 7;\n";
                    },
                    "Exclusion error: [PARSE ERROR] Problem parsing subject 'd'", false, false},
        FailureCase{"RowOfOneValue",
                    [](Morvane& s, const std::string&) {
                        // In by-subjects mode a graph is built for each subject from its row.
                        // Excluding two of a's three cells leaves one value, and at least two are
                        // needed.
                        s.set_solver_mode(table::SolverMode::BySubjects);
                        s.click_cell("a", "y");
                        s.click_cell("a", "z");
                    },
                    "Output init: Cant construct graph for subject 'a' from les than two nodes",
                    false, false},
        FailureCase{"SelfDualityOfOtherNames",
                    [](Morvane& s, const std::string&) {
                        // The subject names a–d differ from the criterion names x–z, so the
                        // analysis step rejects self-duality. This case expects both weighed flags
                        // to be set even though the run fails.
                        s.set_solver_mode(table::SolverMode::SelfDuality);
                    },
                    "Analysis error: Criteria names and subject names must be the same.", true,
                    true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SolverMode, SwitchingToSelfDualityMergesTheIncludeMaps) {
    Loaded loaded(kData / "pair.txt");
    Morvane& state = loaded.state;
    // Entries are written directly so that only_subject sits in both maps with opposite values.
    state.subject_included["only_subject"] = true;
    state.click_subject("p");
    state.criterion_included["only_subject"] = false;
    state.click_criterion("q");

    // Entering self-duality joins the keys of both maps, and a name excluded in either map is
    // excluded in both. p was excluded as a subject, q as a criterion and only_subject as a
    // criterion, so all three end up false in both maps.
    state.set_solver_mode(table::SolverMode::SelfDuality);

    EXPECT_EQ(state.subject_included,
              (Included{{"p", false}, {"q", false}, {"only_subject", false}}));
    EXPECT_EQ(state.criterion_included,
              (Included{{"p", false}, {"q", false}, {"only_subject", false}}));

    // Already in self-duality: nothing is merged again.
    state.click_subject("p");
    // The maps are made to disagree on p, to check that a second switch into self-duality leaves
    // them as they are.
    state.criterion_included["p"] = false;
    state.subject_included["p"] = true;
    state.set_solver_mode(table::SolverMode::SelfDuality);
    EXPECT_TRUE(state.subject_included.at("p"));
}

TEST(Clicks, FlipTheirEntryAndFollowTheSameNameInSelfDuality) {
    Loaded loaded(kData / "pair.txt");
    Morvane& state = loaded.state;
    // Outside self-duality a click on a criterion changes only the criterion map; subject p stays
    // included.
    state.click_criterion("p");
    EXPECT_FALSE(state.criterion_is_included("p"));
    EXPECT_TRUE(state.subject_is_included("p"));
    state.click_criterion("p");

    // In self-duality a click on either kind flips that name in both maps.
    state.set_solver_mode(table::SolverMode::SelfDuality);
    state.click_criterion("p");
    EXPECT_FALSE(state.criterion_is_included("p"));
    EXPECT_FALSE(state.subject_is_included("p"));
    state.click_subject("p");
    EXPECT_TRUE(state.criterion_is_included("p"));
    EXPECT_TRUE(state.subject_is_included("p"));

    // A name missing from the map counts as included: the first click excludes it, and a
    // name the other kind lacks is not added there.
    state.click_subject("new");
    EXPECT_FALSE(state.subject_is_included("new"));
    EXPECT_FALSE(state.criterion_included.contains("new"));

    // A cell click flips the cell's entry, and a second click restores it.
    state.click_cell("p", "q");
    EXPECT_FALSE(state.cell_is_included("p", "q"));
    state.click_cell("p", "q");
    EXPECT_TRUE(state.cell_is_included("p", "q"));
}

// Only a value button flips: a missing value and a cell the table file excludes are no
// buttons, whatever their row and column; a name the table lacks has no cell.
TEST(Clicks, OnlyACellWithAValueThatTheFileLeavesInFlips) {
    // The table has a missing value at (a,y), and the file excludes (b,y).
    const varnel_testing::TempDir dir("morvane_state_");
    Morvane state;
    state.load_file(dir.write("t.txt",
                              "[objects]\nsubjects = a, b;\ncriteria = x, y;\n"
                              "[exclude]\ncells = (b,y);\n"
                              "[data]\n1, *;\n2, 3;\n"));
    ASSERT_EQ(state.load_error, std::nullopt);
    // Subject a is excluded first, to show that a cell in an excluded row still flips.
    state.click_subject("a");
    const struct {
        std::string subject;
        std::string criterion;
        bool flips;
    } cases[] = {
        {"a", "x", true},  {"b", "x", true},  {"a", "y", false},
        {"b", "y", false}, {"a", "w", false}, {"c", "x", false},
    };
    for (const auto& c : cases) {
        const bool before = state.cell_is_included(c.subject, c.criterion);
        // click_cell reports whether the cell flipped, so the expected state after the click
        // depends on that result.
        EXPECT_EQ(state.click_cell(c.subject, c.criterion), c.flips) << c.subject << c.criterion;
        EXPECT_EQ(state.cell_is_included(c.subject, c.criterion), c.flips ? !before : before)
            << c.subject << c.criterion;
    }
    // The file's exclusion of (b,y) stays in the map as false, beside the two cells that were
    // clicked.
    EXPECT_EQ(state.cell_included,
              (std::map<table::CellName, bool>{
                  {{"a", "x"}, false}, {{"b", "x"}, false}, {{"b", "y"}, false}}));
}

TEST(PanelTexts, ResultsFlowNormAndSaving) {
    Morvane state;
    // flow_norm_shown gives nothing for an empty or blank field. Otherwise it gives the raw text
    // untouched, even when that text is not a number.
    EXPECT_EQ(state.flow_norm_shown(), std::nullopt);
    state.flow_norm_text = "  ";
    EXPECT_EQ(state.flow_norm_shown(), std::nullopt);
    state.flow_norm_text = " 2x";
    EXPECT_EQ(state.flow_norm_shown(), " 2x");

    table::AnalysisOutput output;
    output.method = "by criteria";
    output.saved_path = "out/t.results.md";
    state.last_output = output;
    // The heading adds the method that the last output names.
    EXPECT_EQ(state.results_heading(), "Results (by criteria)");
    EXPECT_EQ(state.saved_to_text(), "💾 Saved to: out/t.results.md");
    // The saved path is shown only when the current mode offers saving and the last output's path
    // is not empty.
    state.solver_mode = table::SolverMode::Duality;
    EXPECT_FALSE(state.saving_offered());
    EXPECT_EQ(state.saved_to_text(), std::nullopt);
    state.solver_mode = table::SolverMode::BySubjects;
    state.last_output->saved_path = "";
    EXPECT_EQ(state.saved_to_text(), std::nullopt);
}

}  // namespace
}  // namespace morvane
