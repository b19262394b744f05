// The table CSV file: its records read into a builder, with every message the reader gives.
#include "table/table_csv_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "varnel_testing/temp_dir.hpp"

namespace table {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// The first record holds the table name and then the columns. The "weight" column gives subject
// weights, "flownorm" gives subject flow norms, and the last record, named "weight", gives
// criterion weights. "*" marks a missing value. Only one line reaches standard error, although
// both "w" and "x" are not numbers; each is still read as missing.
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
    // From s1's cell in the weight column.
    EXPECT_EQ(b.subjects.at("s1").weight, 0.5);
    EXPECT_EQ(b.criteria.at("b").weight, 3.0);
    // Criteria keep file order without the weight and flownorm columns: "a" then "b".
    EXPECT_EQ(b.criteria.nth(1)->first, "b");
    // Rows hold only criterion values: "*" and "w" both become missing, and the weight and flow
    // norm are left out.
    EXPECT_EQ(b.subject_rows.at("s2"), (Values{std::nullopt, std::nullopt}));
    EXPECT_EQ(b.criterion_columns.at("b"), (Values{2.0, std::nullopt, 4.0}));
    EXPECT_EQ(file->flow_norm.subjects,
              (FlowNormMap{{"s1", 4.0}, {"s2", std::nullopt}, {"s3", std::nullopt}}));
    // Empty, since the file has no flownorm record.
    EXPECT_EQ(file->flow_norm.criteria, FlowNormMap{});
}

// Empty-name and empty-weight failures also print their message to standard output, wrapped in
// newlines. The other failures print nothing there.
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
    // Standard output is compared with out; standard error is captured only to keep it from the
    // test output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto file = csv_load_table_builder(c.rows);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), c.message);
}

// Records are counted from 1 with the header as record 1. A missing criterion weight is quoted
// column by column (criterion name, s1's value, empty weight), while a missing subject weight
// quotes the subject's record.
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

// Fields are split at ';' with blanks around them trimmed, while the inner blank of "a b" stays.
// "\r\n" ends a record like "\n", and the trailing empty line yields no record.
TEST(CsvFile, ReadsTrimmedRecords) {
    const varnel_testing::TempDir folder("table_reader_");
    const auto path = folder.write("t.csv", " T ; a b \r\ns1; 1 \n\n");
    auto rows = read_csv_file(path);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, (Rows{{"T", "a b"}, {"s1", "1"}}));
}

// The row numbers count from 1: row 2 holds only blanks and row 4 only a separator, and both are
// listed. Only this failure is also reported on standard error; the ragged and non-UTF-8 files
// just return their message.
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
        // The report names the path and repeats the returned message after "[Caused by]".
        EXPECT_EQ(err, c.reported ? "\n[Error] reading csv file '" + path + "'\n[Caused by] " +
                                        c.message + "\n\n"
                                  : "")
            << c.name;
    }
}

// A missing file returns the operating system's error text and reports it on standard error, as
// with blank rows.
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

// A folder named like a CSV file raises no row error and writes nothing on standard error. It is
// refused by the presence check, which suggests the .dat extension.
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

}  // namespace
}  // namespace table
