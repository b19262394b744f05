// The table text file: its sections read into a builder, with every message the reader gives.
#include "table/table_text_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "varnel_testing/temp_dir.hpp"

namespace table {
namespace {

const std::filesystem::path kData = TEST_DATA_DIR;

// Splits `text` into sections and hands them to the builder loader, the same two steps a file goes
// through but without the disk. `args` is taken by reference because the loader writes the file's
// options into it, such as base and xrange.
tl::expected<TableFile, std::string> load_text(const std::string& text, engine::TableArgs& args) {
    auto sections = my::parse_sections(text);
    EXPECT_TRUE(sections) << sections.error();
    return txt_load_table_builder(*sections, args);
}

// Goes through the disk with read_txt_data. The preset base of 3.0 comes back unchanged, so the
// file sets no base option. Fiat's missing third value stays as nullopt in its row, and each
// criterion column holds one value per subject (four for speed). Criteria flow norms come from the
// file, and subjects have none.
TEST(TextReader, ReadsTheWholeFile) {
    engine::TableArgs args;
    args.cosmetics.base = 3.0;
    const auto sections = read_txt_data((kData / "cars.txt").string());
    ASSERT_TRUE(sections) << sections.error();
    auto file = txt_load_table_builder(*sections, args);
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

// Several option rules are shown here. Spaces around names are trimmed. The [option] base replaces
// the preset 3.0. A second subjects_flow_norm line replaces the first, so a=4 and b=5, and c gets
// no entry. "*" and "word" both leave a criterion's norm empty, but only "word" prints the stderr
// line. Two weights for three subjects leave c at 0.0.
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

// An unknown object name only prints to stdout and the load goes on. The empty field in "a,,b"
// becomes a second subject with an empty name, giving three subjects. The "[ data ]" header with
// inner spaces is accepted.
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

// "*" and "w" both become missing values, yet one stderr line is printed for the row, as the
// non-number "w" gives it. The criterion column for y holds that single missing value.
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

// Each case is a text the loader must refuse. `message` is the exact error returned, and
// `self_duality` is set in the args before loading.
struct TextCase {
    std::string name;
    std::string text;
    std::string message;
    bool self_duality = false;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextReaderFails : public testing::TestWithParam<TextCase> {};

// Stderr is captured and thrown away so the reader's own lines stay out of the test output. Only
// the returned error text is compared.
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

// Three subjects and two criteria, so subject index 3 and criterion index 2 are the first past the
// end. The "TooMany" cases give four subject values or three criterion values to reach exactly
// those indexes.
const std::string kObjects = "[objects]\nsubjects = a, b, c;\ncriteria = x, y;\n";

// Messages are compared word for word, and their wording differs by path. Subject weights mention
// "(mut)", surplus data records add "called from 'load_table_data()'", and surplus weights and
// flow norms share one text. Record lengths are measured against the first record, so "3;" after
// "1,2;" is record 2 with 1 field.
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

// Pairs in `cells` are separated by ':'. Inner parentheses belong to the names, and a pair written
// without outer parentheses, "(b),f(x)", is still read as subject "(b)" and criterion "f(x)". The
// set therefore holds three cells.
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

// Under self-duality, equal exclusion sets pass even when listed in different orders. When only
// criteria are excluded, that list is copied into excluded_subjects. The same `args` is reused, so
// self_duality is still on for the second load.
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

// The failing load's result is ignored; only its stderr line is checked. Both sets are printed
// sorted, so "b, a" shows as {"a", "b"}.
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

// The byte 0xff is not valid UTF-8, so reading fails before any section is parsed, with a message
// that quotes the file's path.
TEST(TextReader, FileThatIsNotUtf8CannotBeRead) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto path = folder.write("bad.txt", "[objects]\nsubjects = \xff;\n");
    EXPECT_EQ(read_txt_data(path).error(), "Could not read file: '" + path + "'");
}

}  // namespace
}  // namespace table
