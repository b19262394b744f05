// The table builder: adding names, the exclusions given by a run's arguments, and the table
// model built from it.
#include "table/table_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "table/table_reader.hpp"
#include "varnel_testing/names.hpp"

namespace table {
namespace {

using varnel_testing::names_of;

// The folder of test data files, given to the build as TEST_DATA_DIR; names.csv is read from it
// below.
const std::filesystem::path kData = TEST_DATA_DIR;

// Adds the subjects, then the criteria, in vector order. EXPECT_TRUE fails the current test if any
// name is refused, as a duplicate is. So the indices follow the vectors from zero: in
// builder_of({"a", "b", "s"}, ...) "s" is subject 2.
TableBuilder builder_of(const std::vector<std::string>& subjects,
                        const std::vector<std::string>& criteria) {
    TableBuilder builder;
    for (const auto& name : subjects) EXPECT_TRUE(builder.add_subject(Subject{.name = name}));
    for (const auto& name : criteria) EXPECT_TRUE(builder.add_criterion(Criterion{.name = name}));
    return builder;
}

// Subjects and criteria keep separate names and counters, so a criterion may share the name "a"
// with a subject.
TEST(TableBuilder, RefusesADuplicateAndKeepsTheNextIndex) {
    TableBuilder builder;
    ASSERT_TRUE(builder.add_subject(Subject{.name = "a", .index = 7}));
    EXPECT_EQ(builder.add_subject(Subject{.name = "a"}).error(), "Duplicate subject: 'a'");
    ASSERT_TRUE(builder.add_subject(Subject{.name = "b"}));
    ASSERT_TRUE(builder.add_criterion(Criterion{.name = "a"}));
    EXPECT_EQ(builder.add_criterion(Criterion{.name = "a"}).error(), "Duplicate criterion: 'a'");
    // Index 0, not the 7 passed in: the builder assigns the next index itself. The refused
    // duplicate took no index, so "b" gets 1 and the counter ends at 2.
    EXPECT_EQ(builder.subjects.at("a").index, 0u);
    EXPECT_EQ(builder.subjects.at("b").index, 1u);
    EXPECT_EQ(builder.next_subject_index, 2u);
    EXPECT_EQ(builder.next_criterion_index, 1u);
}

// An empty builder still succeeds, since it has no excluded name to look up and so none can be
// missing.
TEST(TableBuilder, EmptyBuilderBuildsAnEmptyTable) {
    auto data = TableBuilder{}.build_table_data();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->subjects.empty());
    EXPECT_EQ(data->subjects_number, 0u);
    EXPECT_EQ(data->criteria_number, 0u);
}

// set edits the run's arguments. The three sets are the builder's exclusions expected afterwards,
// whether parse_excluded_args succeeded or not.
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

// Every case starts from exclusions already standing, as if read from a file. "s" is only a
// subject and "x" only a criterion, so each case shows whether the arguments replace or keep them.
TEST_P(ParseExcludedArgs, ReplacesOrRefuses) {
    const auto& c = GetParam();
    auto builder = builder_of({"a", "b", "s"}, {"a", "b", "x"});
    builder.excluded_subjects = {"s"};
    builder.excluded_criteria = {"x"};
    builder.excluded_cells = {{"s", "x"}};
    engine::TableArgs args;
    c.set(args);
    // The report a refused case writes to standard error is captured and dropped here; its text is
    // checked by the separate self-duality test.
    testing::internal::CaptureStderr();
    const auto result = builder.parse_excluded_args(args);
    testing::internal::GetCapturedStderr();
    if (c.message.empty()) {
        EXPECT_TRUE(result.has_value()) << result.error();
    } else {
        EXPECT_EQ(result.error(), c.message);
    }
    // These are checked on failure too. In UnknownSubjectAfterCriteriaReplaced the criteria are
    // already {"a"} while subjects and cells keep their old values, which shows the lists are
    // replaced one at a time in order.
    EXPECT_EQ(builder.excluded_subjects, c.subjects);
    EXPECT_EQ(builder.excluded_criteria, c.criteria);
    EXPECT_EQ(builder.excluded_cells, c.cells);
}

using Names = std::vector<std::string>;

// Each case is named by param.name through the lambda at the end of the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseExcludedArgs,
    testing::Values(
        ExclusionCase{
            "AbsentListsKeepTheFiles", [](engine::TableArgs&) {}, "", {"s"}, {"x"}, {{"s", "x"}}},
        ExclusionCase{"EmptyListsRemoveTheFiles",
                      [](engine::TableArgs& a) {
                          // An empty list that is present clears the standing exclusions. An
                          // absent one (the first case) keeps them.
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
                          // Parentheses are stripped, even doubled ones, and blanks around names
                          // are trimmed, so "((b , x))" gives ("b", "x"). The text without a comma
                          // adds no cell and causes no error, while subjects and criteria stay as
                          // they were.
                          a.excluded_cells = Names{"(a,b)", "((b , x))", "no comma"};
                      },
                      "",
                      {"s"},
                      {"x"},
                      {{"a", "b"}, {"b", "x"}}},
        ExclusionCase{"UnknownCriterion",
                      [](engine::TableArgs& a) {
                          // The message names 'p' although 'q' comes first in the list. The
                          // criteria stay {"x"}, so no unknown name replaces a list.
                          a.excluded_criteria = Names{"q", "p"};
                      },
                      "[PARSE ERROR] Problem parsing criterion 'p'",
                      {"s"},
                      {"x"},
                      {{"s", "x"}}},
        ExclusionCase{"UnknownSubjectAfterCriteriaReplaced",
                      [](engine::TableArgs& a) {
                          // "a" is a known criterion, so the criteria are replaced first. "x"
                          // exists only as a criterion, so as a subject it is unknown and the
                          // parse stops there.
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
                          // With self-duality the two lists must be equal in their given order:
                          // the same names in another order are refused.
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
                          // With self-duality a single list fills both sets, so the subjects
                          // become {"x"} as well.
                          a.self_duality = true;
                          a.excluded_criteria = Names{"x"};
                      },
                      "",
                      {"x"},
                      {"x"},
                      {{"s", "x"}}}),
    [](const testing::TestParamInfo<ExclusionCase>& info) { return info.param.name; });

// Before the error is returned, both lists are written to standard error as given, each name
// quoted.
TEST(ParseExcludedArgs, SelfDualityMismatchLineOnStandardError) {
    auto builder = builder_of({"a", "b"}, {"a", "b"});
    engine::TableArgs args;
    args.self_duality = true;
    args.excluded_subjects = Names{"a", "b"};
    args.excluded_criteria = Names{"b", "a"};
    testing::internal::CaptureStderr();
    const auto excluded = builder.parse_excluded_args(args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n[Error] subjects = [\"a\", \"b\"]; criteria = [\"b\", \"a\"]\n");
    ASSERT_FALSE(excluded.has_value());
    EXPECT_EQ(excluded.error(),
              "Excluded subjects and excluded criteria must be equal. For self-duality you may "
              "use one of them");
}

// build_table_data consumes the builder and turns each excluded name into the index it got when
// added. "b" is subject 1, "y" is criterion 1, and cell ("a", "x") becomes (0, 0).
TEST(BuildTableData, TurnsNamesIntoIndices) {
    auto builder = builder_of({"a", "b"}, {"x", "y"});
    // Moved in, not assigned from the literal: g++ 12 at -O3 warns falsely about that copy.
    builder.name = std::string("T");
    builder.excluded_subjects = {"b"};
    builder.excluded_criteria = {"y"};
    builder.excluded_cells = {{"a", "x"}};
    auto data = std::move(builder).build_table_data();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "T");
    EXPECT_EQ(names_of(data->subjects), (Names{"a", "b"}));
    EXPECT_EQ(names_of(data->criteria), (Names{"x", "y"}));
    EXPECT_EQ(data->exclusions.subjects, (std::set<std::size_t>{1}));
    EXPECT_EQ(data->exclusions.criteria, (std::set<std::size_t>{1}));
    EXPECT_EQ(data->exclusions.cells, (std::set<std::pair<std::size_t, std::size_t>>{{0, 0}}));
}

// excluded_subjects is a std::set, so {"q", "p"} is visited as "p", "q", and 'p' is the first
// missing name reported.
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
    // A fresh builder for each case, so no exclusion carries over into the next one.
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
    // A present but empty list: parse_excluded_args then replaces the file's own cell exclusions
    // with exactly the clicked cells.
    args.excluded_cells = std::vector<std::string>{};
    for (const auto& [subject, criterion] : clicked) {
        // No quoting is added, so commas and parentheses inside names reach the parser as they
        // are.
        args.excluded_cells->push_back(fmt::format("({},{})", subject, criterion));
    }
    // Each step can fail; the first failure's message is returned, and the build runs only after
    // the parse succeeded.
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
    // Known names are matched whole, commas and parentheses included. Unknown ones fall back to
    // the plain reading: "(Smith, K,Size, cm)" splits at its first comma into 'Smith', and the
    // closing parenthesis of "Price (USD)" is stripped with the cell's own.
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
        // A success is compared as an empty message, so one expectation covers both outcomes.
        EXPECT_EQ(cells ? std::string() : cells.error(), c.message);
        if (cells) {
            EXPECT_EQ(*cells, c.cells);
        }
    }
}

}  // namespace
}  // namespace table
