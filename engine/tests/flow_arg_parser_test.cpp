/*
 * Tests command-line parsing into FlowArgs and the merging of command-line cosmetics with those
 * read from a file. FlowArgs::parse returns either the parsed arguments or an error record with
 * exit status, stdout text and stderr text. Help and version end the run with status 0; argument
 * faults end it with status 2. to_string renders the summaries compared here. update_cosmetics
 * merges args and file records in both directions, with the command line winning. make_cosmetics
 * fills absent fields with defaults.
 */
#include "engine/flow_arg_parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::FlowArgs;
using engine::GraphCosmetics;
using engine::GraphCosmeticsArgs;
using engine::Range;
using my::Aggregation;

// The help output is compared byte for byte, so any change to option names, groups, column widths
// or descriptions must be copied here.
constexpr const char* kHelp =
    "CLI for computing node potentials\n"
    "Usage: engine [OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -h,--help                   Print this help message and exit\n"
    "  -V,--version                Display program version information and exit\n"
    "  -f,--file FILE REQUIRED     Input file path\n"
    "\n"
    "\n"
    "GraphCosmeticsArgs:\n"
    "  -b,--base BASE              Base of exp. function\n"
    "  --arcs-norm ARCS_NORM       Flow normalization\n"
    "  -x,--xrange XRANGE          Strech potential: ex. -x 2,5\n"
    "  -a,--aggregation AGGREGATION\n"
    "                              Aggregation: [sum, average, none]\n"
    "  -l,--log-input              Log input\n"
    "  -s,--sort-output            Sorting output\n"
    "  -r,--reverse-sort-output    Reverse output sorting\n"
    "\n"
    "\n"
    "Run options:\n"
    "  --draw-graph                Draw graph\n"
    "  --show-graph                Show graph\n"
    "  --flow-analysis             Flow analysis by cycles\n"
    "  --config CONFIG=flow.config Config file path\n"
    "  --save-results              Save data\n"
    "\n";

// For example, error_text("--file is required") gives "--file is required\nRun with --help for
// more information.\n".
std::string error_text(const std::string& message) {
    return message + "\nRun with --help for more information.\n";
}

// Help wins whether or not --file is given: "-f a.dat -h" still prints help with status 0. An
// empty argument list gives status 2 because --file is required.
TEST(FlowArgsParseTest, HelpVersionAndArgumentErrorsEndTheRun) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // The aggregation name is lower-cased before lookup, and the message echoes the lowered text,
    // so MAX is reported as max. In xrange, "2, 5" fails on its second number, and a leading blank
    // also makes --arcs-norm refuse " 1".
    const std::vector<Case> cases = {
        {{"--help"}, 0, kHelp, ""},
        {{"-f", "a.dat", "-h"}, 0, kHelp, ""},
        {{"-V"}, 0, "0.1.0\n", ""},
        {{"--version"}, 0, "0.1.0\n", ""},
        {{}, 2, "", error_text("--file is required")},
        {{"-b", "2"}, 2, "", error_text("--file is required")},
        {{"-f"}, 2, "", error_text("--file: 1 required FILE missing")},
        {{"-f", "a.dat", "--bogus"},
         2,
         "",
         error_text("The following argument was not expected: --bogus")},
        {{"-f", "a.dat", "-a", "max"},
         2,
         "",
         error_text("--aggregation: Unknown aggregation: max")},
        {{"-f", "a.dat", "--aggregation", "MAX"},
         2,
         "",
         error_text("--aggregation: Unknown aggregation: max")},
        // Full-width letters lower-case to full-width letters, not to "sum".
        {{"-f", "a.dat", "-a", "\uFF33\uFF35\uFF2D\u01C4"},
         2,
         "",
         error_text("--aggregation: Unknown aggregation: \uFF53\uFF55\uFF4D\u01C6")},
        {{"-f", "a.dat", "-x", "2, 5"}, 2, "", error_text("--xrange: Invalid second number")},
        {{"-f", "a.dat", "-x", "2"}, 2, "", error_text("--xrange: Missing second value")},
        {{"-f", "a.dat", "--xrange=2,5,7"}, 2, "", error_text("--xrange: Too many values")},
        {{"-f", "a.dat", "-b", "abc"}, 2, "", error_text("--base: Not a real number: abc")},
        {{"-f", "a.dat", "--arcs-norm", " 1"},
         2,
         "",
         error_text("--arcs-norm: Not a real number:  1")},
        {{"-f", "a.dat", "-b"}, 2, "", error_text("--base: 1 required BASE missing")},
        {{"-f", "a.dat", "-b", "2", "-b", "3"},
         2,
         "",
         error_text("--base: At Most 1 required but received 2")},
    };
    // ASSERT stops at a row that parsed, so error() is only read from a failed result.
    for (const Case& c : cases) {
        const auto parsed = FlowArgs::parse(c.args);
        ASSERT_FALSE(parsed.has_value()) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error().status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error().out, c.out) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error().err, c.err) << testing::PrintToString(c.args);
    }
}

// Expected outcome of a successful parse: the to_string summary plus the fields the summary leaves
// out, which are the sort flags and the run options.
struct Parsed {
    std::string summary;
    bool sort_output;
    bool reverse_sort_output;
    bool draw_graph;
    bool show_graph;
    bool flow_analysis;
    std::string config;
    bool save_results;
};

TEST(FlowArgsParseTest, FillsEveryField) {
    struct Case {
        std::vector<std::string> args;
        Parsed expected;
    };
    // The second row sets every option: 1e21 prints in full as 1000000000000000000000, and SUM
    // prints as Sum. The third row shows that -lsr sets all three flags and that the blanks around
    // " 2,5 " are dropped. config defaults to flow.config.
    const std::vector<Case> cases = {
        {{"-f", "x.dat"},
         {" base: 1.5\n arcs_norm: none\n aggregation: none\n   --file: x.dat", false, false, false,
          false, false, "flow.config", false}},
        {{"--file=data/run.dat", "-b", "2", "--arcs-norm", "1e21", "-x", "-1,3", "-a", "SUM", "-l",
          "-s", "-r", "--draw-graph", "--show-graph", "--flow-analysis", "--config", "other.config",
          "--save-results"},
         {" base: 2\n log_input: true\n xrange: -1,3\n arcs_norm: 1000000000000000000000\n"
          " aggregation: Sum\n   --file: data/run.dat",
          true, true, true, true, true, "other.config", true}},
        {{"-lsr", "-f", "y.dat", "--aggregation", "Average", "--xrange", " 2,5 "},
         {" base: 1.5\n log_input: true\n xrange: 2,5\n arcs_norm: none\n aggregation: Average\n"
          "   --file: y.dat",
          true, true, false, false, false, "flow.config", false}},
    };
    for (const Case& c : cases) {
        const auto parsed = FlowArgs::parse(c.args);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().err;
        EXPECT_EQ(engine::to_string(*parsed), c.expected.summary);
        EXPECT_EQ(parsed->cosmetics.sort_output, c.expected.sort_output);
        EXPECT_EQ(parsed->cosmetics.reverse_sort_output, c.expected.reverse_sort_output);
        EXPECT_EQ(parsed->draw_graph, c.expected.draw_graph);
        EXPECT_EQ(parsed->show_graph, c.expected.show_graph);
        EXPECT_EQ(parsed->flow_analysis, c.expected.flow_analysis);
        EXPECT_EQ(parsed->config, c.expected.config);
        EXPECT_EQ(parsed->save_results, c.expected.save_results);
    }
}

TEST(TextFormTest, WritesTheOptionLinesAndTheFileLine) {
    struct Case {
        GraphCosmeticsArgs args;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An unset base shows as 1.5, and an unset arcs_norm or aggregation as lower-case "none"; an
    // unset xrange and a false log_input are not shown. A set Aggregation::None prints as "None".
    // Numbers print in shortest form: 3.0 as 3, -0.0 as -0, NaN as NaN and infinity as inf.
    const std::vector<Case> cases = {
        {{}, " base: 1.5\n arcs_norm: none\n aggregation: none\n"},
        {{3.0, 0.1, Range{-0.0, 2.5}, Aggregation::None, true, true, true},
         " base: 3\n log_input: true\n xrange: -0,2.5\n arcs_norm: 0.1\n aggregation: None\n"},
        {{nan, std::numeric_limits<double>::infinity(), std::nullopt, Aggregation::Average},
         " base: NaN\n arcs_norm: inf\n aggregation: Average\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::to_string(c.args), c.text);

    // The FlowArgs form appends the file line, indented by three blanks and with no trailing
    // newline.
    FlowArgs flow;
    flow.file = "x.dat";
    EXPECT_EQ(engine::to_string(flow),
              " base: 1.5\n arcs_norm: none\n aggregation: none\n   --file: x.dat");
}

// Only the flow matters to update_cosmetics in these tests, so the other fields are fixed.
engine::Arc arc(double flow) { return {0, 1, 0, flow}; }

// Values given on the command line overwrite the file record (base 3 becomes 2, Average becomes
// Sum). Values found only in the file fill the args (xrange 1,4 and arcs_norm 10).
TEST(UpdateCosmeticsTest, CommandLineWinsAndFillsTheFileRecord) {
    GraphCosmeticsArgs args;
    args.base = 2.0;
    args.aggregation = Aggregation::Sum;
    args.sort_output = true;
    GraphCosmetics file;
    file.base = 3.0;
    file.arcs_norm = 10.0;
    file.xrange = Range{1.0, 4.0};
    file.aggregation = Aggregation::Average;
    const std::vector<engine::Arc> arcs = {arc(0.0)};
    ASSERT_TRUE(FlowArgs::update_cosmetics(args, file, arcs).has_value());
    EXPECT_EQ(engine::to_string(args),
              " base: 2\n xrange: 1,4\n arcs_norm: 10\n aggregation: Sum\n");
    EXPECT_EQ(file.base, 2.0);
    EXPECT_EQ(file.aggregation, Aggregation::Sum);
    EXPECT_EQ(file.arcs_norm, 10.0);
    EXPECT_FALSE(file.log_input);
    EXPECT_TRUE(args.sort_output);

    // The file record's defaults flow back into the args, so after merging the summary prints base
    // 1.5 and aggregation "None" where it printed "none" before.
    GraphCosmeticsArgs given;
    given.arcs_norm = 5.0;
    given.xrange = Range{2.0, 5.0};
    GraphCosmetics defaults;
    ASSERT_TRUE(FlowArgs::update_cosmetics(given, defaults, arcs).has_value());
    EXPECT_EQ(engine::to_string(given),
              " base: 1.5\n xrange: 2,5\n arcs_norm: 5\n aggregation: None\n");
    EXPECT_EQ(defaults.arcs_norm, 5.0);
    EXPECT_EQ(defaults.xrange, (Range{2.0, 5.0}));
}

TEST(UpdateCosmeticsTest, LogInputFromEitherSideAndZeroFlows) {
    const std::string zero =
        "Can't logarithm arc value which is ZERO. Check input data file or args flag. "
        "Called from: update_cosmetics";
    struct Case {
        bool args_log;
        bool file_log;
        double flow;
        bool ok;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // log_input ends up true in both records when either side sets it, and then a flow of 0.0 or
    // -0.0 fails with the zero message. A NaN flow is accepted, and zero flows pass when no
    // logarithm is asked for.
    const std::vector<Case> cases = {
        {false, false, 0.0, true}, {true, false, 1.0, true},   {false, true, 2.0, true},
        {true, false, 0.0, false}, {false, true, -0.0, false}, {true, true, nan, true},
    };
    for (const Case& c : cases) {
        GraphCosmeticsArgs args;
        args.log_input = c.args_log;
        GraphCosmetics file;
        file.log_input = c.file_log;
        const std::vector<engine::Arc> arcs = {arc(3.0), arc(c.flow)};
        const auto merged = FlowArgs::update_cosmetics(args, file, arcs);
        ASSERT_EQ(merged.has_value(), c.ok) << c.args_log << c.file_log << c.flow;
        if (!c.ok) {
            EXPECT_EQ(merged.error(), zero);
            continue;
        }
        EXPECT_EQ(args.log_input, c.args_log || c.file_log);
        EXPECT_EQ(file.log_input, c.args_log || c.file_log);
    }
}

// make_cosmetics copies the given fields and supplies base 1.5 and aggregation None when they are
// absent, while arcs_norm stays empty. Flags are copied as given, so reverse_sort_output can be
// true without sort_output.
TEST(MakeCosmeticsTest, FillsAbsentBaseAndAggregation) {
    GraphCosmeticsArgs args;
    args.log_input = true;
    args.reverse_sort_output = true;
    args.xrange = Range{2.0, 5.0};
    const GraphCosmetics defaults = engine::make_cosmetics(args);
    EXPECT_EQ(defaults.base, 1.5);
    EXPECT_EQ(defaults.aggregation, Aggregation::None);
    EXPECT_EQ(defaults.arcs_norm, std::nullopt);
    EXPECT_EQ(defaults.xrange, args.xrange);
    EXPECT_TRUE(defaults.log_input);
    EXPECT_FALSE(defaults.sort_output);
    EXPECT_TRUE(defaults.reverse_sort_output);

    args.base = 2.0;
    args.arcs_norm = 7.0;
    args.aggregation = Aggregation::Average;
    args.sort_output = true;
    const GraphCosmetics given = engine::make_cosmetics(args);
    EXPECT_EQ(given.base, 2.0);
    EXPECT_EQ(given.arcs_norm, 7.0);
    EXPECT_EQ(given.aggregation, Aggregation::Average);
    EXPECT_TRUE(given.sort_output);
}

}  // namespace
