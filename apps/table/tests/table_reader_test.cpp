// Reading table files: the builder's operations, the text and CSV readers with every message
// they give, and the dispatch by extension.
#include "table/table_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fmt/format.h>

#include "varnel_testing/temp_dir.hpp"

namespace table {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TEST_DATA_DIR;

std::vector<std::string> subject_names(const TableData& data) {
    std::vector<std::string> names;
    for (const auto& s : data.subjects) names.push_back(s.name);
    return names;
}

std::vector<std::string> criterion_names(const TableData& data) {
    std::vector<std::string> names;
    for (const auto& c : data.criteria) names.push_back(c.name);
    return names;
}

TableBuilder builder_of(const std::vector<std::string>& subjects,
                        const std::vector<std::string>& criteria) {
    TableBuilder builder;
    for (const auto& name : subjects) EXPECT_TRUE(builder.add_subject(Subject{.name = name}));
    for (const auto& name : criteria) EXPECT_TRUE(builder.add_criterion(Criterion{.name = name}));
    return builder;
}

// --- builder -------------------------------------------------------------------------------

TEST(TableBuilder, RefusesADuplicateAndKeepsTheNextIndex) {
    TableBuilder builder;
    ASSERT_TRUE(builder.add_subject(Subject{.name = "a", .index = 7}));
    EXPECT_EQ(builder.add_subject(Subject{.name = "a"}).error(), "Duplicate subject: 'a'");
    ASSERT_TRUE(builder.add_subject(Subject{.name = "b"}));
    ASSERT_TRUE(builder.add_criterion(Criterion{.name = "a"}));
    EXPECT_EQ(builder.add_criterion(Criterion{.name = "a"}).error(), "Duplicate criterion: 'a'");
    EXPECT_EQ(builder.subjects.at("a").index, 0u);
    EXPECT_EQ(builder.subjects.at("b").index, 1u);
    EXPECT_EQ(builder.next_subject_index, 2u);
    EXPECT_EQ(builder.next_criterion_index, 1u);
}

TEST(TableBuilder, EmptyBuilderBuildsAnEmptyTable) {
    auto data = TableBuilder{}.build_table_data();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->subjects.empty());
    EXPECT_EQ(data->subjects_number, 0u);
    EXPECT_EQ(data->criteria_number, 0u);
}

struct ExclusionCase {
    std::string name;
    void (*set)(engine::TableArgs&);
    std::string message;  // empty: succeeds
    std::set<std::string> subjects;
    std::set<std::string> criteria;
    std::set<CellName> cells;
};

void PrintTo(const ExclusionCase& c, std::ostream* os) { *os << c.name; }

class ParseExcludedArgs : public testing::TestWithParam<ExclusionCase> {};

TEST_P(ParseExcludedArgs, ReplacesOrRefuses) {
    const auto& c = GetParam();
    auto builder = builder_of({"a", "b", "s"}, {"a", "b", "x"});
    builder.excluded_subjects = {"s"};
    builder.excluded_criteria = {"x"};
    builder.excluded_cells = {{"s", "x"}};
    engine::TableArgs args;
    c.set(args);
    testing::internal::CaptureStderr();
    const auto result = builder.parse_excluded_args(args);
    testing::internal::GetCapturedStderr();
    if (c.message.empty()) {
        EXPECT_TRUE(result.has_value()) << result.error();
    } else {
        EXPECT_EQ(result.error(), c.message);
    }
    EXPECT_EQ(builder.excluded_subjects, c.subjects);
    EXPECT_EQ(builder.excluded_criteria, c.criteria);
    EXPECT_EQ(builder.excluded_cells, c.cells);
}

using Names = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseExcludedArgs,
    testing::Values(
        ExclusionCase{
            "AbsentListsKeepTheFiles", [](engine::TableArgs&) {}, "", {"s"}, {"x"}, {{"s", "x"}}},
        ExclusionCase{"EmptyListsRemoveTheFiles",
                      [](engine::TableArgs& a) {
                          a.excluded_subjects = Names{};
                          a.excluded_criteria = Names{};
                          a.excluded_cells = Names{};
                      },
                      "",
                      {},
                      {},
                      {}},
        ExclusionCase{"CellTexts",
                      [](engine::TableArgs& a) {
                          a.excluded_cells = Names{"(a,b)", "((b , x))", "no comma"};
                      },
                      "",
                      {"s"},
                      {"x"},
                      {{"a", "b"}, {"b", "x"}}},
        ExclusionCase{"UnknownCriterion",
                      [](engine::TableArgs& a) {
                          a.excluded_criteria = Names{"q", "p"};
                      },
                      "[PARSE ERROR] Problem parsing criterion 'p'",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"UnknownSubjectAfterCriteriaReplaced",
                      [](engine::TableArgs& a) {
                          a.excluded_criteria = Names{"a"};
                          a.excluded_subjects = Names{"x"};
                      },
                      "[PARSE ERROR] Problem parsing subject 'x'",
                      {"s"},
                      {"a"},
                      {{"s", "x"}}},
        ExclusionCase{"CellWithUnknownSubject",
                      [](engine::TableArgs& a) { a.excluded_cells = Names{"(q,x)"}; },
                      "[PARSE ERROR] Problem parsing subject: 'q' in cell",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"CellWithTwoCommas",
                      [](engine::TableArgs& a) { a.excluded_cells = Names{"(a,x,y)"}; },
                      "[PARSE ERROR] Problem parsing criterion: 'x,y' in cell",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"BlankShieldsParentheses",
                      [](engine::TableArgs& a) { a.excluded_cells = Names{" (a,x)"}; },
                      "[PARSE ERROR] Problem parsing subject: '(a' in cell",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"SelfDualityListsInAnotherOrder",
                      [](engine::TableArgs& a) {
                          a.self_duality = true;
                          a.excluded_subjects = Names{"a", "b"};
                          a.excluded_criteria = Names{"b", "a"};
                      },
                      "Excluded subjects and excluded criteria must be equal. For self-duality "
                      "you may use one of them",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"SelfDualityOneListServesBoth",
                      [](engine::TableArgs& a) {
                          a.self_duality = true;
                          a.excluded_criteria = Names{"x"};
                      },
                      "",
                      {"x"},
                      {"x"},
                      {{"s", "x"}}}),
    [](const testing::TestParamInfo<ExclusionCase>& info) { return info.param.name; });

TEST(ParseExcludedArgs, SelfDualityMismatchLineOnStandardError) {
    auto builder = builder_of({"a", "b"}, {"a", "b"});
    engine::TableArgs args;
    args.self_duality = true;
    args.excluded_subjects = Names{"a", "b"};
    args.excluded_criteria = Names{"b", "a"};
    testing::internal::CaptureStderr();
    (void)builder.parse_excluded_args(args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n[Error] subjects = [\"a\", \"b\"]; criteria = [\"b\", \"a\"]\n");
}

TEST(BuildTableData, TurnsNamesIntoIndices) {
    auto builder = builder_of({"a", "b"}, {"x", "y"});
    builder.name = "T";
    builder.excluded_subjects = {"b"};
    builder.excluded_criteria = {"y"};
    builder.excluded_cells = {{"a", "x"}};
    auto data = std::move(builder).build_table_data();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "T");
    EXPECT_EQ(subject_names(*data), (Names{"a", "b"}));
    EXPECT_EQ(criterion_names(*data), (Names{"x", "y"}));
    EXPECT_EQ(data->exclusions.subjects, (std::set<std::size_t>{1}));
    EXPECT_EQ(data->exclusions.criteria, (std::set<std::size_t>{1}));
    EXPECT_EQ(data->exclusions.cells, (std::set<std::pair<std::size_t, std::size_t>>{{0, 0}}));
}

TEST(BuildTableData, NamesTheFirstMissingName) {
    const struct {
        void (*set)(TableBuilder&);
        std::string message;
    } cases[] = {
        {[](TableBuilder& b) {
             b.excluded_subjects = {"q", "p"};
         },
         "[BUILD ERROR] Subject 'p' not found"},
        {[](TableBuilder& b) { b.excluded_criteria = {"q"}; },
         "[BUILD ERROR] Criterion 'q' not found"},
        {[](TableBuilder& b) {
             b.excluded_cells = {{"a", "q"}};
         },
         "[BUILD ERROR] Criterion 'q' not found"},
        {[](TableBuilder& b) {
             b.excluded_cells = {{"q", "x"}};
         },
         "[BUILD ERROR] Subject 'q' not found"},
    };
    for (const auto& c : cases) {
        auto builder = builder_of({"a"}, {"x"});
        c.set(builder);
        EXPECT_EQ(std::move(builder).build_table_data().error(), c.message);
    }
}

using CellIndices = std::set<std::pair<std::size_t, std::size_t>>;

// The excluded cells of names.csv, by index, after its builder was given `clicked` as the
// table window writes cells, "(subject,criterion)"; or the message of the failing step.
tl::expected<CellIndices, std::string> excluded_in_names_csv(const std::vector<CellName>& clicked) {
    engine::TableArgs args;
    args.file = (kData / "names.csv").string();
    auto file = read_table_data(args);
    if (!file) return tl::unexpected(file.error());
    args.excluded_cells = std::vector<std::string>{};
    for (const auto& [subject, criterion] : clicked) {
        args.excluded_cells->push_back(fmt::format("({},{})", subject, criterion));
    }
    if (auto excluded = file->builder.parse_excluded_args(args); !excluded) {
        return tl::unexpected(excluded.error());
    }
    auto data = std::move(file->builder).build_table_data();
    if (!data) return tl::unexpected(data.error());
    return data->exclusions.cells;
}

// Names that hold commas and parentheses; unknown names keep the messages of the plain
// reading (parentheses stripped, split at the first comma).
TEST(ParseExcludedArgs, CellsOfNamesWithCommasAndParentheses) {
    const struct {
        std::string name;
        std::vector<CellName> clicked;
        CellIndices cells;    // (subject index, criterion index) in names.csv
        std::string message;  // empty: succeeds
    } cases[] = {
        {"CommaInSubjectParenthesesInCriterion", {{"Smith, J", "Price (EUR)"}}, {{0, 0}}, ""},
        {"CommasOnBothSides", {{"Smith, J", "Size, cm"}}, {{0, 1}}, ""},
        {"ParenthesesOnBothSides", {{"(Lee)", "Price (EUR)"}}, {{2, 0}}, ""},
        {"SeveralCells",
         {{"Doe", "Size, cm"}, {"(Lee)", "Size, cm"}, {"Smith, J", "Price (EUR)"}},
         {{1, 1}, {2, 1}, {0, 0}},
         ""},
        {"UnknownSubjectWithAComma",
         {{"Smith, K", "Size, cm"}},
         {},
         "[PARSE ERROR] Problem parsing subject: 'Smith' in cell"},
        {"UnknownCriterionInParentheses",
         {{"Doe", "Price (USD)"}},
         {},
         "[PARSE ERROR] Problem parsing criterion: 'Price (USD' in cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = excluded_in_names_csv(c.clicked);
        EXPECT_EQ(cells ? std::string() : cells.error(), c.message);
        if (cells) {
            EXPECT_EQ(*cells, c.cells);
        }
    }
}

// --- table text file -------------------------------------------------------------------------

tl::expected<TableFile, std::string> load_text(const std::string& text, engine::TableArgs& args) {
    auto sections = my::parse_sections(text);
    EXPECT_TRUE(sections) << sections.error();
    return txt_load_table_builder(*sections, args);
}

TEST(TextReader, ReadsTheWholeFile) {
    engine::TableArgs args;
    args.file = (kData / "cars.txt").string();
    args.cosmetics.base = 3.0;
    auto file = read_table_data(args);
    ASSERT_TRUE(file) << file.error();
    const auto& b = file->builder;
    EXPECT_EQ(b.name, "City cars");
    EXPECT_EQ(b.criteria.at("speed").weight, 1.0);
    EXPECT_EQ(b.criteria.at("comfort").weight, 0.5);
    EXPECT_EQ(b.subject_rows.at("fiat"), (Values{12.0, 160.0, std::nullopt}));
    EXPECT_EQ(b.criterion_columns.at("speed"), (Values{200.0, 240.0, 160.0, 180.0}));
    EXPECT_EQ(b.excluded_cells, (std::set<CellName>{{"opel", "speed"}}));
    EXPECT_FALSE(file->flow_norm.subjects.has_value());
    EXPECT_EQ(file->flow_norm.criteria,
              (FlowNormMap{{"price", 10.0}, {"speed", std::nullopt}, {"comfort", 4.0}}));
    EXPECT_EQ(args.cosmetics.base, 3.0);
}

TEST(TextReader, OptionsSetBaseAndXrangeAndFlowNormsAddUp) {
    engine::TableArgs args;
    args.cosmetics.base = 3.0;
    testing::internal::CaptureStderr();
    auto file = load_text(
        "[objects]\nsubjects = a , b,c;\ncriteria = x, y, z;\n[option]\nbase = 2;\nxrange = 1,5;\n"
        "criteria_flow_norm = 2, *, word;\nsubjects_flow_norm = 1;\nsubjects_flow_norm = 4, 5;\n"
        "subjects_weights = 0.5, 2;\n[project]\nname = My table;\n",
        args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Error] while reading input: invalid float literal\n");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(args.cosmetics.base, 2.0);
    EXPECT_EQ(args.cosmetics.xrange, (engine::Range{1.0, 5.0}));
    EXPECT_EQ(file->flow_norm.criteria,
              (FlowNormMap{{"x", 2.0}, {"y", std::nullopt}, {"z", std::nullopt}}));
    EXPECT_EQ(file->flow_norm.subjects, (FlowNormMap{{"a", 4.0}, {"b", 5.0}}));
    EXPECT_EQ(file->builder.subjects.at("b").weight, 2.0);
    EXPECT_EQ(file->builder.subjects.at("c").weight, 0.0);
    EXPECT_EQ(file->builder.name, "My table");
}

TEST(TextReader, UnknownObjectOnlyPrintsALine) {
    engine::TableArgs args;
    testing::internal::CaptureStdout();
    auto file = load_text(
        "[objects]\ncolour = red;\nsubjects = a,,b;\ncriteria = x;\n[ data ]\n1;\n2;\n3;\n", args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[Err] unknown object name: 'colour'\n");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->builder.subjects.size(), 3u);
    EXPECT_EQ(file->builder.subjects.nth(1)->first, "");
}

TEST(TextReader, DataFieldsThatAreNotNumbersAreMissingAfterOneLine) {
    engine::TableArgs args;
    testing::internal::CaptureStderr();
    auto file =
        load_text("[objects]\nsubjects = a;\ncriteria = x, y, z;\n[data]\n*, w, 3;\n", args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Error] while reading input: invalid float literal\n");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->builder.subject_rows.at("a"), (Values{std::nullopt, std::nullopt, 3.0}));
    EXPECT_EQ(file->builder.criterion_columns.at("y"), (Values{std::nullopt}));
}

struct TextCase {
    std::string name;
    std::string text;
    std::string message;
    bool self_duality = false;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextReaderFails : public testing::TestWithParam<TextCase> {};

TEST_P(TextReaderFails, WithItsMessage) {
    const auto& c = GetParam();
    engine::TableArgs args;
    args.self_duality = c.self_duality;
    testing::internal::CaptureStderr();
    auto file = load_text(c.text, args);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), c.message);
}

const std::string kObjects = "[objects]\nsubjects = a, b, c;\ncriteria = x, y;\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, TextReaderFails,
    testing::Values(
        TextCase{"DuplicateSubject", "[objects]\nsubjects = a, a;\n", "Duplicate subject: 'a'"},
        TextCase{"DuplicateCriterion", "[objects]\ncriteria = x;\ncriteria = x;\n",
                 "Duplicate criterion: 'x'"},
        TextCase{"OptionInObjects", "[objects]\nsubjects_weights = 1;\n",
                 "Unknown subject/criteria name: 'subjects_weights'. May be you should uncomment "
                 "[option] line in input data"},
        TextCase{"BaseNotANumber", kObjects + "[option]\nbase = two;\n", "Invalid base"},
        TextCase{"XrangeOneNumber", kObjects + "[option]\nxrange = 5;\n", "Invalid xrange"},
        TextCase{"OptionInCapitals", kObjects + "[option]\nBase = 2;\n",
                 "Unknown optional data: 'Base'"},
        TextCase{"TooManySubjectWeights", kObjects + "[option]\nsubjects_weights = 1,2,3,4;\n",
                 "[BUILD ERROR] Can't find (mut) subject with index 3"},
        TextCase{"TooManyCriterionWeights", kObjects + "[option]\ncriteria_weights = 1,2,3;\n",
                 "[BUILD ERROR] Can't find criterion with index 2. May be criteria are not "
                 "loaded."},
        TextCase{"SubjectWeightNotANumber", kObjects + "[option]\nsubjects_weights = 1,*;\n",
                 "Expecting subj. weights"},
        TextCase{"CriterionWeightNotANumber", kObjects + "[option]\ncriteria_weights = x;\n",
                 "Expecting crit. weights"},
        TextCase{"TooManySubjectFlowNorms", kObjects + "[option]\nsubjects_flow_norm = 1,2,3,4;\n",
                 "[BUILD ERROR] Can't find subject with index 3. May be subjects are not loaded."},
        TextCase{"TooManyCriterionFlowNorms", kObjects + "[option]\ncriteria_flow_norm = 1,2,3;\n",
                 "[BUILD ERROR] Can't find criterion with index 2. May be criteria are not "
                 "loaded."},
        TextCase{"ExcludedSubjectUnknown", kObjects + "[exclude]\nsubjects = a, q;\n",
                 "[PARSE ERROR] Problem parsing subject 'q'"},
        TextCase{"ExcludedCriterionUnknown", kObjects + "[exclude]\ncriteria = q;\n",
                 "[PARSE ERROR] Problem parsing criterion 'q'"},
        TextCase{"ExcludedCellUnknownSubject", kObjects + "[exclude]\ncells = (a,x):(q,y);\n",
                 "[PARSE ERROR] Problem parsing subject: 'q' in cell"},
        TextCase{"ExcludedCellUnknownCriterion", kObjects + "[exclude]\ncells = (a,q);\n",
                 "[PARSE ERROR] Problem parsing criterion: 'q' in cell"},
        TextCase{"ExcludedCellWithoutComma", kObjects + "[exclude]\ncells = (a,x):(b);\n",
                 "Expecting excluded cells: Invalid pair: '(b)'"},
        TextCase{"UnknownExclusion", kObjects + "[exclude]\nrows = a;\n",
                 "Unknown excluded category"},
        TextCase{"SelfDualityDifferentSets",
                 "[objects]\nsubjects = a, b;\ncriteria = a, b;\n[exclude]\nsubjects = a;\n"
                 "criteria = b;\n",
                 "Excluded subjects and excluded criteria must be equal. You may use one of them "
                 "for self-duality",
                 true},
        TextCase{"MoreRecordsThanSubjects", kObjects + "[data]\n1,2;\n3,4;\n5,6;\n7,8;\n",
                 "[BUILD ERROR] Can't find subject with index 3. May be subjects are not "
                 "loaded. called from 'load_table_data()'"},
        TextCase{"MoreFieldsThanCriteria", kObjects + "[data]\n1,2,3;\n",
                 "[BUILD ERROR] Can't find criterion with index 2. May be criteria are not "
                 "loaded."},
        TextCase{"RecordsOfDifferentLengths", kObjects + "[data]\n1,2;\n3;\n",
                 "[data] Record 2 has 1 fields, but the first record has 2"},
        TextCase{"DataWithoutRecords", kObjects + "[data]\n;\n", "No records in [data] section"},
        TextCase{"DataQuotingFault", kObjects + "[data]\n\"1\"2,3;\n",
                 "[data] Record 1: error parsing data while strict checking enabled"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(TextReader, ExcludedCellsOfNamesWithParentheses) {
    engine::TableArgs args;
    auto file = load_text(
        "[objects]\nsubjects = a, (b);\ncriteria = f(x), y;\n[exclude]\n"
        "cells = (a,f(x)):((b),y):(b),f(x);\n",
        args);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->builder.excluded_cells,
              (std::set<CellName>{{"a", "f(x)"}, {"(b)", "y"}, {"(b)", "f(x)"}}));
}

TEST(TextReader, SelfDualityAcceptsEqualSetsAndCopiesOneList) {
    engine::TableArgs args;
    args.self_duality = true;
    auto file = load_text(
        "[objects]\nsubjects = a, b;\ncriteria = a, b;\n[exclude]\nsubjects = a, b;\ncriteria = "
        "b, a;\n",
        args);
    ASSERT_TRUE(file) << file.error();
    auto copied =
        load_text("[objects]\nsubjects = a;\ncriteria = a;\n[exclude]\ncriteria = a;\n", args);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(copied->builder.excluded_subjects, (std::set<std::string>{"a"}));
}

TEST(TextReader, SelfDualityMismatchLineShowsSets) {
    engine::TableArgs args;
    args.self_duality = true;
    testing::internal::CaptureStderr();
    (void)load_text(
        "[objects]\nsubjects = a, b;\ncriteria = a, b;\n[exclude]\nsubjects = b, a;\n"
        "criteria = b;\n",
        args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n[Error] subjects = {\"a\", \"b\"}; criteria = {\"b\"}\n");
}

TEST(TextReader, FileThatIsNotUtf8CannotBeRead) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto path = folder.write("bad.txt", "[objects]\nsubjects = \xff;\n");
    EXPECT_EQ(read_txt_data(path).error(), "Could not read file: '" + path + "'");
}

// --- table CSV file ----------------------------------------------------------------------------

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsNamesValuesWeightsAndFlowNorms) {
    testing::internal::CaptureStderr();
    auto file = csv_load_table_builder(Rows{{"T", "a", "weight", "b", "flownorm"},
                                            {"s1", "1", "0.5", "2", "4"},
                                            {"s2", "*", "1", "w", "*"},
                                            {"s3", "3", "2", "4", "x"},
                                            {"weight", "2", "", "3", ""}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Error] while reading input: invalid float literal\n");
    ASSERT_TRUE(file) << file.error();
    const auto& b = file->builder;
    EXPECT_EQ(b.name, "T");
    EXPECT_EQ(b.subjects.at("s1").weight, 0.5);
    EXPECT_EQ(b.criteria.at("b").weight, 3.0);
    EXPECT_EQ(b.criteria.nth(1)->first, "b");
    EXPECT_EQ(b.subject_rows.at("s2"), (Values{std::nullopt, std::nullopt}));
    EXPECT_EQ(b.criterion_columns.at("b"), (Values{2.0, std::nullopt, 4.0}));
    EXPECT_EQ(file->flow_norm.subjects,
              (FlowNormMap{{"s1", 4.0}, {"s2", std::nullopt}, {"s3", std::nullopt}}));
    EXPECT_EQ(file->flow_norm.criteria, FlowNormMap{});
}

struct CsvCase {
    std::string name;
    Rows rows;
    std::string message;
    std::string out;  // what standard output gets
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvReaderFails : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderFails, WithItsMessage) {
    const auto& c = GetParam();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto file = csv_load_table_builder(c.rows);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CsvReaderFails,
    testing::Values(
        CsvCase{"EmptySubjectName",
                {{"T", "a"}, {"", "1"}},
                "[INPUT ERROR] Empty subject name. May be empty cell in csv file is present.",
                "\n [INPUT ERROR] Empty subject name. May be empty cell in csv file is "
                "present.\n\n"},
        CsvCase{"EmptyCriterionName",
                {{"T", ""}, {"s", "1"}},
                "[INPUT ERROR] Empty criterion name. May be empty cell in csv file is present.",
                "\n [INPUT ERROR] Empty criterion name. May be empty cell in csv file is "
                "present.\n\n"},
        CsvCase{"EmptySubjectWeight",
                {{"T", "a", "weight"}, {"s1", "1", ""}},
                "[Input Error] Empty cell.\n Weight for 's1' must be present.\n [\"s1\", \"1\", "
                "\"\"]",
                "\n [Input Error] Empty cell.\n Weight for 's1' must be present.\n [\"s1\", "
                "\"1\", \"\"]\n\n"},
        CsvCase{"EmptyCriterionWeight",
                {{"T", "a"}, {"s1", "1"}, {"weight", ""}},
                "[Input Error] Empty cell.\n Weight for 'a' must be present.\n [\"a\", \"1\", "
                "\"\"]",
                "\n [Input Error] Empty cell.\n Weight for 'a' must be present.\n [\"a\", "
                "\"1\", \"\"]\n\n"},
        CsvCase{"WeightNotANumber",
                {{"T", "a", "weight"}, {"s1", "1", "heavy"}},
                "Weight of 's1' is not a number: 'heavy'",
                ""},
        CsvCase{
            "DuplicateSubject", {{"T", "a"}, {"s", "1"}, {"s", "2"}}, "Duplicate subject: 's'", ""},
        CsvCase{"DuplicateCriterion",
                {{"T", "a", "a"}, {"s", "1", "2"}},
                "Duplicate criterion: 'a'",
                ""},
        CsvCase{"RaggedRows",
                {{"T", "a"}, {"s"}},
                "Record 2 has 1 fields, but the first record has 2",
                ""},
        CsvCase{"NoRecords", {}, "No records in csv file", ""}),
    [](const testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

TEST(CsvFile, ReadsTrimmedRecords) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto path = folder.write("t.csv", " T ; a b \r\ns1; 1 \n\n");
    auto rows = read_csv_file(path);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, (Rows{{"T", "a b"}, {"s1", "1"}}));
}

TEST(CsvFile, FailuresOfTheFile) {
    const varnel_testing::TempDir folder("table_reader_");
    const struct {
        std::string name;
        std::string content;
        std::string message;
        bool reported;  // the two lines on standard error
    } cases[] = {
        {"blank.csv", "T;a\n  \ns;1\n;\n", "Rows with only separators: [2, 4]", true},
        {"ragged.csv", "T;a\ns;1;2\n", "Record 2 has 3 fields, but the first record has 2", false},
        {"latin.csv", "T;a\n\xe9;1\n", "Record 2 is not valid UTF-8", false},
    };
    for (const auto& c : cases) {
        const auto path = folder.write(c.name, c.content);
        testing::internal::CaptureStderr();
        auto rows = read_csv_file(path);
        const auto err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rows.error(), c.message) << c.name;
        EXPECT_EQ(err, c.reported ? "\n[Error] reading csv file '" + path + "'\n[Caused by] " +
                                        c.message + "\n\n"
                                  : "")
            << c.name;
    }
}

TEST(CsvFile, MissingFileGivesItsOpenError) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto path = folder.file("none.csv");
    testing::internal::CaptureStderr();
    auto rows = read_csv_file(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n[Error] reading csv file '" + path +
                  "'\n[Caused by] No such file or directory (os error 2)\n\n");
    EXPECT_EQ(rows.error(), "No such file or directory (os error 2)");
}

TEST(CsvFile, FolderPassesTheRowCheckAndIsNamedByThePresenceCheck) {
    const varnel_testing::TempDir folder("table_reader_");
    fs::create_directories(folder.path() / "dir.csv");
    const auto path = folder.file("dir.csv");
    testing::internal::CaptureStderr();
    auto rows = read_csv_file(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rows.error(), "Expected a file but found a directory: '" + path +
                                "'. Did you forget the .dat extension?");
}

// --- dispatch ----------------------------------------------------------------------------------

TEST(ReadTableData, ChoosesTheReaderByExactExtension) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto table = std::string("[objects]\nsubjects = a;\n");
    const struct {
        std::string file;  // relative to the folder; written when content is set
        std::optional<std::string> content;
        std::size_t subjects;
    } cases[] = {
        {"t.txt", table, 1},        {"t.TXT", table, 0}, {"t.Csv", "T;a\ns;1\n", 0},
        {"t.csv", "T;a\ns;1\n", 1}, {"t.dat", table, 0}, {"noextension", std::nullopt, 0},
        {".txt", table, 0},
    };
    for (const auto& c : cases) {
        if (c.content) folder.write(c.file, *c.content);
        engine::TableArgs args;
        args.file = folder.file(c.file);
        auto file = read_table_data(args);
        ASSERT_TRUE(file) << c.file << ": " << file.error();
        EXPECT_EQ(file->builder.subjects.size(), c.subjects) << c.file;
    }
}

TEST(ReadTableData, FolderAndMissingFiles) {
    const varnel_testing::TempDir folder("table_reader_");
    fs::create_directories(folder.path() / "dir.txt");
    engine::TableArgs args;
    args.file = folder.file("dir.txt");
    EXPECT_EQ(read_table_data(args).error(), "Expected a file but found a directory: '" +
                                                 args.file +
                                                 "'. Did you forget the .dat extension?");
    args.file = folder.file("none.dat");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_table_data(args).error(), "[I/O ERROR] File: '" + args.file + "' not found");
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

// A FIFO would block the window forever, /dev/zero would fill the memory.
TEST(ReadTableData, FifosAndDevicesAreRefused) {
    const varnel_testing::TempDir folder("table_reader_");
    for (const std::string name : {"fifo.txt", "fifo.csv"}) {
        ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0600), 0);
    }
    fs::create_symlink("/dev/zero", folder.path() / "zero.txt");
    fs::create_symlink("/dev/zero", folder.path() / "zero.csv");
    for (const std::string name : {"fifo.txt", "fifo.csv", "zero.txt", "zero.csv"}) {
        engine::TableArgs args;
        args.file = folder.file(name);
        testing::internal::CaptureStderr();
        const auto file = read_table_data(args);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(file) << name;
        if (name.ends_with(".csv")) {
            EXPECT_EQ(file.error(), "Not a regular file") << name;
            EXPECT_EQ(err, "\n[Error] reading csv file '" + args.file +
                               "'\n[Caused by] Not a regular file\n\n");
        } else {
            EXPECT_EQ(file.error(), "Could not read file: '" + args.file + "'") << name;
            EXPECT_EQ(err, "") << name;
        }
    }
}

}  // namespace
}  // namespace table
