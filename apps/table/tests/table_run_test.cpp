// Whole runs of the table analysis on real table files, as the table window starts them:
// the report text of every method, the results Markdown file, and the step prefixes of the
// run's messages.
#include "table/table_run.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "table/table_reader.hpp"
#include "varnel_testing/failing_new.hpp"
#include "varnel_testing/file_size_limit.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace table {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TEST_DATA_DIR;

using varnel_testing::read_file;

// The request the window builds for `mode`, with the per-name flow-norm fields filled from
// the table file as loading it does.
RunRequest request_for(const std::string& file, SolverMode mode) {
    RunRequest request;
    request.args.file = file;
    request.mode = mode;
    request.args.by_criteria = mode == SolverMode::ByCriteria;
    request.args.by_subjects = mode == SolverMode::BySubjects;
    request.args.duality_by_criteria = mode == SolverMode::Duality;
    request.args.self_duality = mode == SolverMode::SelfDuality;
    engine::TableArgs load_args;
    load_args.file = file;
    auto loaded = read_table_data(load_args);
    EXPECT_TRUE(loaded.has_value());
    if (loaded && loaded->flow_norm.subjects) {
        request.subjects_flow_norm_texts = flow_norm_texts(*loaded->flow_norm.subjects);
    }
    if (loaded && loaded->flow_norm.criteria) {
        request.criteria_flow_norm_texts = flow_norm_texts(*loaded->flow_norm.criteria);
    }
    return request;
}

struct RunCase {
    std::string name;
    std::string table_file;
    SolverMode mode;
    void (*adjust)(RunRequest&);
    std::string expected_report;
    std::string expected_markdown;  // empty: no file is written
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunTest, GivesTheExpectedReportAndMarkdownFile) {
    const auto& c = GetParam();
    // A copy of the table file, so saved results stay out of the sources.
    const varnel_testing::TempDir folder("table_run_");
    auto request = request_for(varnel_testing::copy_into(folder, kData / c.table_file), c.mode);
    c.adjust(request);

    const auto result = run_analysis(request);

    ASSERT_FALSE(result.error.has_value()) << *result.error;
    ASSERT_TRUE(result.output.has_value());
    EXPECT_EQ(result.results_text, read_file(kData / "expected" / c.expected_report));
    const auto stem = fs::path(c.table_file).stem().string();
    const auto markdown = folder.path() / (stem + "_output") / (stem + ".results.md");
    if (c.expected_markdown.empty()) {
        EXPECT_FALSE(fs::exists(markdown));
        EXPECT_EQ(result.output->saved_path, std::string());
    } else {
        ASSERT_EQ(result.output->saved_path, markdown.string());
        auto expected = read_file(kData / "expected" / c.expected_markdown);
        // The document ends with its own path, which lies in the temporary workspace.
        const std::string placeholder = "@PATH@";
        expected.replace(expected.find(placeholder), placeholder.size(), markdown.string());
        EXPECT_EQ(read_file(markdown), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RunTest,
    testing::Values(
        RunCase{"TextByCriteriaSaved", "cars.txt", SolverMode::ByCriteria,
                [](RunRequest& r) { r.args.save_markdown = true; }, "cars_by_criteria.txt",
                "cars_by_criteria.results.md"},
        RunCase{"CsvBySubjectsSavedNormalizedSorted", "cars.csv", SolverMode::BySubjects,
                [](RunRequest& r) {
                    r.args.save_markdown = true;
                    r.args.normalization = true;
                    r.args.cosmetics.sort_output = true;
                },
                "cars_csv_by_subjects.txt", "cars_csv_by_subjects.results.md"},
        RunCase{"TextBySubjectsWindowExclusionsXrange", "cars.txt", SolverMode::BySubjects,
                [](RunRequest& r) {
                    r.args.save_markdown = true;
                    r.args.init_to_ones = true;
                    r.args.cosmetics.xrange = engine::Range{0.0, 10.0};
                    r.args.cosmetics.base = 2.0;
                    r.excluded_subjects = {"fiat"};
                    r.excluded_cells = std::vector<CellName>{{"audi", "comfort"}};
                },
                "cars_by_subjects_excluded.txt", "cars_by_subjects_excluded.results.md"},
        RunCase{"TextDualityOverallFlowNorm", "cars.txt", SolverMode::Duality,
                [](RunRequest& r) {
                    r.args.save_markdown = true;
                    r.args.flow_norm = 1.0;
                    r.args.cosmetics.reverse_sort_output = true;
                },
                "cars_duality.txt", ""},
        RunCase{"SelfDuality", "league.txt", SolverMode::SelfDuality,
                [](RunRequest& r) { r.args.normalization = true; }, "league_self_duality.txt", ""}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

struct FailingRun {
    std::string name;
    std::string table_text;  // written to "t.txt" in a fresh folder
    SolverMode mode;
    void (*adjust)(RunRequest&);
    std::string message;
    bool subjects_weighed;
    bool criteria_weighed;
    std::string file_name = "t.txt";  // the table file's name in the fresh folder
};

void PrintTo(const FailingRun& c, std::ostream* os) { *os << c.name; }

class FailingRunTest : public testing::TestWithParam<FailingRun> {};

TEST_P(FailingRunTest, StopsWithTheStepsMessage) {
    const auto& c = GetParam();
    const varnel_testing::TempDir folder("table_run_fail_");
    RunRequest request;
    request.args.file = folder.write(c.file_name, c.table_text);
    request.mode = c.mode;
    request.args.by_criteria = c.mode == SolverMode::ByCriteria;
    request.args.self_duality = c.mode == SolverMode::SelfDuality;
    c.adjust(request);

    const auto result = run_analysis(request);

    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(result.results_text, "");
    EXPECT_FALSE(result.output.has_value());
    EXPECT_EQ(result.subjects_weighed, c.subjects_weighed);
    EXPECT_EQ(result.criteria_weighed, c.criteria_weighed);
}

constexpr const char* kTable =
    "[objects]\nsubjects = a, b, c;\ncriteria = x, y;\n[data]\n1, 2;\n3, 4;\n5, 6;\n";

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingRunTest,
    testing::Values(
        FailingRun{"Read", "[objects]\nsubjects = a, a;\n", SolverMode::ByCriteria,
                   [](RunRequest&) {}, "Read error: Duplicate subject: 'a'", false, false},
        // The [option] header commented out leaves its keys under [objects].
        FailingRun{"ReadOptionInObjects",
                   "[objects]\nsubjects = a, b;\ncriteria = x;\n# [option]\n"
                   "subjects_weights = 1, 2;\n",
                   SolverMode::ByCriteria, [](RunRequest&) {},
                   "Read error: Unknown subject/criteria name: 'subjects_weights'. May be you "
                   "should uncomment [option] line in input data",
                   false, false},
        FailingRun{"Exclusion", kTable, SolverMode::ByCriteria,
                   [](RunRequest& r) { r.excluded_subjects = {"q"}; },
                   "Exclusion error: [PARSE ERROR] Problem parsing subject 'q'", false, false},
        // Self-duality with a subject excluded in the window and another criterion.
        FailingRun{"ExclusionListsDiffer",
                   "[objects]\nsubjects = a, b;\ncriteria = a, b;\n[data]\n1, 2;\n3, 4;\n",
                   SolverMode::SelfDuality,
                   [](RunRequest& r) {
                       r.excluded_subjects = {"a"};
                       r.excluded_criteria = {"b"};
                   },
                   "Exclusion error: Excluded subjects and excluded criteria must be equal. For "
                   "self-duality you may use one of them",
                   false, false},
        FailingRun{"Build", kTable, SolverMode::SelfDuality,
                   [](RunRequest& r) { r.excluded_criteria = {"x"}; },
                   "Build error: [BUILD ERROR] Subject 'x' not found", false, false},
        FailingRun{"CriteriaGraph", "[objects]\nsubjects = a, b;\ncriteria = x;\n",
                   SolverMode::ByCriteria, [](RunRequest&) {},
                   "Criteria graph error: Column of criterion 'x' holds 0 values for 2 subjects",
                   false, false},
        // A second "weight" column is no criterion, but its values stay in the rows.
        FailingRun{"SubjectsGraph", "T;a;weight;weight\ns1;1;1;1\ns2;2;1;1\n",
                   SolverMode::ByCriteria, [](RunRequest&) {},
                   "Subjects graph error: Row of subject 's1' holds 2 values for 1 criteria", false,
                   false, "t.csv"},
        FailingRun{"OutputInit", kTable, SolverMode::ByCriteria,
                   [](RunRequest& r) {
                       r.excluded_cells = std::vector<CellName>{{"a", "y"}, {"b", "y"}};
                   },
                   "Output init: Cant construct graph for criterion 'y' from les than two nodes",
                   false, false},
        FailingRun{"Analysis", kTable, SolverMode::SelfDuality, [](RunRequest&) {},
                   "Analysis error: Criteria names and subject names must be the same.", true,
                   true}),
    [](const testing::TestParamInfo<FailingRun>& info) { return info.param.name; });

// A base below 1 is the mirror of its inverse: 0.5^p = 2^(−p), and negating every entry
// negates every potential, so a table at base 1/2 weighs as its negation does at base 2,
// however far apart its potentials lie (here over a thousand, where 0.5 raised to their
// spread overflows), and the alternation converges in as many steps.
TEST(RunAtABaseBelowOne, WeighsAsTheNegatedTableAtTheInverseBase) {
    struct Case {
        const char* name;
        SolverMode mode;
        std::string objects;
        std::vector<std::vector<int>> rows;
    };
    const Case cases[] = {
        {"Duality",
         SolverMode::Duality,
         "subjects = a, b, c, d;\ncriteria = price, speed, size;\n",
         {{100, 1, 3}, {2500, 2, 1}, {900, 3, 2}, {4000, 4, 4}}},
        {"SelfDuality",
         SolverMode::SelfDuality,
         "subjects = w, x, y, z;\ncriteria = w, x, y, z;\n",
         {{0, -2000, -1000, -3000},
          {2000, 0, -1000, -1000},
          {1000, 1000, 0, -2000},
          {3000, 1000, 2000, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const varnel_testing::TempDir folder("table_run_base_");
        const auto table = [&](int sign) {
            std::string text = "[objects]\n" + c.objects + "[data]\n";
            for (const auto& row : c.rows) {
                for (std::size_t k = 0; k < row.size(); ++k) {
                    text += std::to_string(sign * row[k]) + (k + 1 < row.size() ? ", " : ";\n");
                }
            }
            return text;
        };
        const auto run = [&](const std::string& name, int sign, double base) {
            RunRequest request;
            request.args.file = folder.write(name, table(sign));
            request.mode = c.mode;
            request.args.duality_by_criteria = c.mode == SolverMode::Duality;
            request.args.self_duality = c.mode == SolverMode::SelfDuality;
            request.args.cosmetics.base = base;
            return run_analysis(request);
        };
        const RunResult half = run("half.txt", 1, 0.5);
        const RunResult mirror = run("mirror.txt", -1, 2.0);
        ASSERT_FALSE(half.error.has_value()) << *half.error;
        ASSERT_FALSE(mirror.error.has_value()) << *mirror.error;
        ASSERT_TRUE(half.output && mirror.output);
        EXPECT_LT(mirror.output->iterations.step, mirror.output->iterations.max_step);
        EXPECT_EQ(half.output->iterations.step, mirror.output->iterations.step);
        const auto expect_same = [](const NamedValues& got, const NamedValues& want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].first, want[k].first);
                EXPECT_NEAR(got[k].second, want[k].second, 1e-12) << got[k].first;
            }
        };
        expect_same(half.output->criteria_weights, mirror.output->criteria_weights);
        expect_same(half.output->subjects_weights, mirror.output->subjects_weights);
    }
}

// A results Markdown file that cannot be written ends the run with a message naming it, and
// the file of an earlier run stays whole: a FIFO in its place (which would hold the window
// forever), a file-size limit the document outgrows.
TEST(RunSavingMarkdown, AFileThatCannotBeWrittenEndsTheRunAndKeepsTheEarlierOne) {
    const varnel_testing::TempDir folder("table_markdown_");
    auto request =
        request_for(varnel_testing::copy_into(folder, kData / "cars.txt"), SolverMode::ByCriteria);
    request.args.save_markdown = true;
    const std::string markdown = folder.file("cars_output/cars.results.md");
    fs::create_directory(folder.file("cars_output"));

    ASSERT_EQ(::mkfifo(markdown.c_str(), 0600), 0);
    // A run stuck on the FIFO ends the test instead of hanging it.
    ::alarm(30);
    const RunResult on_fifo = run_analysis(request);
    ::alarm(0);
    EXPECT_EQ(on_fifo.error,
              "Analysis error: Cannot create file: " + markdown + ": Not a regular file");
    EXPECT_TRUE(fs::is_fifo(markdown));

    fs::remove(markdown);
    const std::string earlier = "# An earlier run's document, complete\n";
    folder.write("cars_output/cars.results.md", earlier);
    RunResult over_limit;
    {
        const varnel_testing::FileSizeLimit limit(earlier.size());
        over_limit = run_analysis(request);
    }
    EXPECT_EQ(over_limit.error, "Analysis error: Failed to write to .md file: " + markdown +
                                    ": File too large (os error 27)");
    EXPECT_EQ(read_file(markdown), earlier);
    EXPECT_EQ(varnel_testing::entry_count(folder.file("cars_output")), 1);
}

// Runs that cannot have the memory they need: refused before their graphs are built when
// they clearly cannot fit, and ended with the same message when memory runs out on the way,
// never aborted.
TEST(RunOutOfMemory, EndsWithTheMessageOfTheStepItWasIn) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process";
    const varnel_testing::TempDir folder("table_memory_");
    const std::string file = folder.write("wide.txt", varnel_testing::table_text_file(200, 4));
    // 4 criterion graphs of 200 · 199 / 2 = 19,900 arcs of 32 bytes: each is built in less
    // than a megabyte, their join needs 2.5 megabytes.
    const std::string shape = "79600 arcs of this run: 200 subjects × 4 criteria";
    struct Case {
        std::size_t failing_from;
        std::string error;
        bool weighed;
    };
    const Case cases[] = {
        {2 << 20, "Analysis error: not enough memory for the " + shape, true},
        {256 << 10, "Output init: not enough memory for the " + shape, false},
        {1 << 10, "Read error: not enough memory for the table file \"" + file + "\"", false},
    };
    const RunRequest request = request_for(file, SolverMode::ByCriteria);
    for (const auto& c : cases) {
        RunResult result;
        {
            const varnel_testing::FailingAllocations failing(c.failing_from);
            result = run_analysis(request);
        }
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.results_text, "");
        EXPECT_FALSE(result.output.has_value());
        EXPECT_EQ(result.subjects_weighed, c.weighed);
    }
    // Nothing is left behind: with its memory back the same run succeeds.
    const auto result = run_analysis(request);
    EXPECT_FALSE(result.error.has_value()) << *result.error;
    EXPECT_TRUE(result.output.has_value());
}

TEST(RunOutOfMemory, ARunThatClearlyCannotFitIsRefusedBeforeItsGraphsAreBuilt) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    const varnel_testing::TempDir folder("table_memory_");
    const std::string file = folder.write("wide.txt", varnel_testing::table_text_file(3, 3000));
    const RunRequest subjects_request = request_for(file, SolverMode::BySubjects);
    const RunRequest criteria_request = request_for(file, SolverMode::ByCriteria);
    RunResult by_subjects;
    RunResult by_criteria;
    {
        // By subjects joins 3 graphs of 3000 · 2999 / 2 arcs: 430 MB as sources and as much
        // again for the joined list. By criteria joins 3000 graphs of 3 arcs.
        const varnel_testing::AddressSpaceLimit limit(256 << 20);
        by_subjects = run_analysis(subjects_request);
        by_criteria = run_analysis(criteria_request);
    }
    EXPECT_EQ(by_subjects.error,
              "Output init: not enough memory for the 13495500 arcs of this run: 3 subjects × "
              "3000 criteria");
    EXPECT_FALSE(by_subjects.criteria_weighed);
    EXPECT_FALSE(by_criteria.error.has_value()) << *by_criteria.error;
    ASSERT_TRUE(by_criteria.output.has_value());
    EXPECT_EQ(by_criteria.output->subjects_weights.size(), 3u);
}

}  // namespace
}  // namespace table
