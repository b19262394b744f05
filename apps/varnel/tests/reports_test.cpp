// The reports a run prints and the messages it ends with: bad input and options, the
// reports of several components, the numbers of large potentials, and the order of a report
// and a failure on one screen.
#include "varnel/run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "my/buffered_writer.hpp"
#include "my/process.hpp"
#include "varnel_fixture.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

using namespace varnel_run_testing;
using varnel_testing::read_file;

// Each case starts from the default configuration and tiny.dat, then lets its setup change or
// remove files. Exit statuses fall in three groups. Status 2 comes with the parser's own error
// text. Status 0 is for the version. Status 1 covers a missing or faulty configuration, a bad flow
// file, a failed solve and a failed write.
TEST_F(VarnelTest, BadInputEndsTheRunWithItsMessageAndStatus) {
    // The name only labels the case in failure messages through SCOPED_TRACE. The setup runs after
    // the defaults are written, so it may overwrite or delete them.
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Every command-line error from the parser ends with this hint on standard error, with nothing
    // on standard output.
    const std::string arg_help = "\nRun with --help for more information.\n";
    // The quotes and the "Error: " prefix come from the failure text being shown in its debug
    // form, so the message reads the same whether log input was asked for by flag or by the flow
    // file.
    const std::string zero_message =
        "Error: \"Can't logarithm arc value which is ZERO. Check input data file or args flag. "
        "Called from: update_cosmetics\"\n";
    // The second arc carries a flow of 0, which has no logarithm once log input is on.
    const std::string zero_flow =
        "[nodes]\nnodes_names = A, B, C;\n[arcs]\nheads = B, C;\ntails = A, B;\nfvalues = 1, 0;\n";
    // The configuration is loaded before the command line is parsed, so without flow.config even
    // --help fails with status 1 instead of printing help.
    const std::vector<Case> cases = {
        {"no configuration, even for help",
         [] { fs::remove("flow.config"); },
         {"--help"},
         1,
         "",
         "Error: \"Failed to load config: cannot open file flow.config\"\n"},
        {"faulty configuration",
         [this] { dir_.write("flow.config", "[paths\n"); },
         {"-f", "tiny.dat"},
         1,
         "",
         "Error: \"Failed to load config: parse error at line 1 of flow.config\"\n"},
        {"version", [] {}, {"-V"}, 0, "0.1.0\n", ""},
        {"no arguments", [] {}, {}, 2, "", "--file is required" + arg_help},
        {"bad aggregation",
         [] {},
         {"-f", "tiny.dat", "-a", "max"},
         2,
         "",
         "--aggregation: Unknown aggregation: max" + arg_help},
        {"bad x range",
         [] {},
         {"-f", "tiny.dat", "-x", "2, 5"},
         2,
         "",
         "--xrange: Invalid second number" + arg_help},
        {"missing flow file",
         [] {},
         {"-f", "missing.dat"},
         1,
         "",
         "  [Error] Improper input formatting: \"missing.dat\"\n"
         "  [Caused by] File not found: 'missing.dat'.\n\n"},
        {"path shown in debug form",
         [] {},
         {"-f", "a \"b\"\\c.dat"},
         1,
         "",
         "  [Error] Improper input formatting: \"a \\\"b\\\"\\\\c.dat\"\n"
         "  [Caused by] File not found: 'a \"b\"\\c.dat'.\n\n"},
        {"flow file without arcs",
         [this] { dir_.write("bad.dat", "[nodes]\nnodes_names = A;\n"); },
         {"-f", "bad.dat"},
         1,
         "",
         "  [Error] Improper input formatting: \"bad.dat\"\n"
         "  [Caused by] No arcs found. At least one [arcs] or [arcs-*] section is required.\n\n"},
        {"flow file missing a semicolon",
         [this] { dir_.write("bad.dat", "[nodes]\nnodes_names = A\n"); },
         {"-f", "bad.dat"},
         1,
         "",
         "  [Error] Improper input formatting: \"bad.dat\"\n"
         "  [Caused by] [Warning] semicolon is missing at line: 'nodes_names = A' \n\n"},
        {"zero flow with log input",
         [&] { dir_.write("zero.dat", zero_flow); },
         {"-f", "zero.dat", "-l"},
         1,
         "",
         zero_message},
        {"zero flow with log input from the file",
         [&] { dir_.write("zero.dat", zero_flow + "[option]\nlog_input = true;\n"); },
         {"-f", "zero.dat"},
         1,
         "",
         zero_message},
        {"potential that is not a number",
         [this] {
             // The project header still reaches standard output before the NaN failure, so out is
             // not empty in this case.
             dir_.write("nan.dat",
                        "[project]\nproject_name = N;\n[nodes]\nnodes_names = A, B;\n"
                        "[arcs]\nheads = B;\ntails = A;\nfvalues = nan;\n");
         },
         {"-f", "nan.dat"},
         1,
         "\n  -----------------------------------\n  Project: N\n"
         "  -----------------------------------\n",
         "Error: \"Can't operate with NaN values of potential\"\n"},
        {"potentials too large for their 4th decimal",
         [this] {
             // Flows around 10^12 give potentials whose fourth decimal a double cannot hold. The
             // solve step's text is printed as it is, followed by a blank line, with no "Error: "
             // prefix.
             dir_.write("huge.dat",
                        "[project]\nproject_name = K;\n[nodes]\nnodes_names = A, B, C, D, E;\n"
                        "[arcs]\nheads = B, C, D, E, C, D, E, D, E, E;\n"
                        "tails = A, A, A, A, B, B, B, C, C, D;\n"
                        "fvalues = 3666666666666.667, 7142857142857.143, 1234567890123.457, "
                        "9876543210987.654, 5555555555555.556, 2718281828459.045, "
                        "3141592653589.793, 1414213562373.095, 1732050807568.877, "
                        "2236067977499.79;\n");
         },
         {"-f", "huge.dat"},
         1,
         "",
         "  [Error] Enable to solve by components Comp_1 of 'K': no solve method reached the "
         "precision of the printed potentials\n\n"},
        {"output folder blocked by a file",
         [this] { dir_.write("tiny_output", ""); },
         {"-f", "tiny.dat", "--save-results"},
         1,
         kTinyReport,
         "Error: Os { code: 20, kind: NotADirectory, message: \"Not a directory\", path: "
         "\"tiny_output\" }\n"},
        {"results file cannot be created",
         [] { fs::create_directories("tiny_output/tiny.results"); },
         {"-f", "tiny.dat", "--save-results"},
         1,
         kTinyReport,
         "Error: \"Cannot create file: tiny_output/tiny.results: Is a directory (os error 21)\"\n"},
        // A FIFO would hold the run forever, a device would swallow the results.
        {"results file is a FIFO",
         [] {
             // The FIFO stands where the results file goes, so the run must refuse it as not a
             // regular file instead of opening it and blocking.
             fs::create_directory("tiny_output");
             ASSERT_EQ(::mkfifo("tiny_output/tiny.results", 0600), 0);
         },
         {"-f", "tiny.dat", "--save-results"},
         1,
         kTinyReport,
         "Error: \"Cannot create file: tiny_output/tiny.results: Not a regular file\"\n"},
        {"results file is a device",
         [] {
             fs::create_directory("tiny_output");
             // The link points at a device. Following it would send the results into a character
             // device, so the run refuses it as not a regular file.
             fs::create_symlink("/dev/full", "tiny_output/tiny.results");
         },
         {"-f", "tiny.dat", "--save-results"},
         1,
         kTinyReport,
         "Error: \"Cannot create file: tiny_output/tiny.results: Not a regular file\"\n"},
        {"graph data file cannot be created",
         [] { fs::create_directories("tiny_output/tiny.graph_data.txt"); },
         {"-f", "tiny.dat", "--draw-graph"},
         1,
         kTinyReport,
         "Error: \"Cannot create file: tiny_output/tiny.graph_data.txt: Is a directory (os "
         "error 21)\"\n"},
        {"graph data file is a FIFO",
         [] {
             // The same refusal applies to the graph data file, which --show-graph writes before
             // anything is drawn.
             fs::create_directory("tiny_output");
             ASSERT_EQ(::mkfifo("tiny_output/tiny.graph_data.txt", 0600), 0);
         },
         {"-f", "tiny.dat", "--show-graph"},
         1,
         kTinyReport,
         "Error: \"Cannot create file: tiny_output/tiny.graph_data.txt: Not a regular file\"\n"},
        // This Rscript passes the R check, then is gone when the drawing starts.
        {"Rscript that cannot be started for the drawing",
         [this] {
             // $0 is the fake script's own path, so the first call, with -e, deletes it. The later
             // call to draw then finds no program, and the debug form shows that error's newlines
             // as \n.
             program("Rscript", "[ \"$1\" = -e ] && /bin/rm \"$0\"\nexit 0\n");
             // The flow file is put directly under data/, since only flow files there have their
             // graph drawn.
             dir_.write("data/tiny.dat", kTiny);
         },
         {"-f", "data/tiny.dat", "--draw-graph"},
         1,
         kTinyReport,
         "Error: \"\\n [Warning] Failed to execute graph drawing. May be 'plot.R' is not "
         "executable.\\n\\nNo such file or directory (os error 2)\"\n"},
    };
    // Cases share one directory and run in order, so each one has to undo what the previous one
    // left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run stuck on a FIFO ends the test instead of hanging it.
        ::alarm(60);
        // These are rewritten on every pass because earlier cases remove flow.config or replace it
        // with a faulty one.
        dir_.write("flow.config", kConfig);
        dir_.write("tiny.dat", kTiny);
        c.setup();
        const Result result = varnel(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // The output folder, whether a blocking file, a directory or a FIFO holder, is cleared so
        // the next case starts without it.
        fs::remove_all("tiny_output");
        ::alarm(0);
    }
}

// Lone has no arcs, so it is reported as isolated. For A, B and C, least squares gives potentials
// −4/3, 0 and 4/3: the fitted flows are 4/3, 4/3 and 8/3 against 1, 1 and 3, and the cycle sums to
// 1 + 1 − 3 = −1.
constexpr const char* kLeagues =
    "# Two groups of alternatives and one that was never compared.\n"
    "[project]\nproject_name = Two leagues;\n"
    "[nodes]\nnodes_names = A, B, C, Lone, X, Y, Z, W;\n"
    "[arcs]\nheads = B, C, C;\ntails = A, B, A;\nfvalues = 1, 1, 3;\n"
    "[arcs-second]\nheads = Y, Z, W, W;\ntails = X, Y, Z, X;\nfvalues = 2, 2, 1, 4;\n";

// For X, Y, Z and W the potentials −2.375, −0.625, 1.125 and 1.875 give fitted flows of 1.75,
// 1.75, 0.75 and 4.25 against 2, 2, 1 and 4. The cycle sums to 2 + 2 + 1 − 4 = 1.
constexpr const char* kLeaguesReport = R"(
  -----------------------------------
  Project: Two leagues
  -----------------------------------

    List of izolated nodes:
    ----------------------------
     idx       node       status
    ---- ---------- ------------
       4       Lone     izolated

    Component 1 (ranking)
    ---------------------------------
    idx     node  potential   weights
    ---   ------  ---------   -------
      3        C     1.3333    0.5204
      2        B     0.0000    0.3031
      1        A    -1.3333    0.1765
    inc. 10.02 (deg)

    Component 3 (ranking)
    ---------------------------------
    idx     node  potential   weights
    ---   ------  ---------   -------
      8        W     1.8750    0.4388
      7        Z     1.1250    0.3237
      6        Y    -0.6250    0.1592
      5        X    -2.3750    0.0783
    inc. 5.74 (deg)

  ----------------------------
    Inconsistency by cycles:
  ----------------------------

  Component 1
  ------------
                  cycle    sum
  --------------------- ------
                2-3-1-2     -1

  Component 3
  ------------
                  cycle    sum
  --------------------- ------
              7-8-5-6-7      1


  ----------------------------
     Ordinal preference:
  ----------------------------

  Component 1
  ------------
       flow  projection   sign
  ---------  ----------   ----
       1.00        1.33      +
       1.00        1.33      +
       3.00        2.67      +

  Component 3
  ------------
       flow  projection   sign
  ---------  ----------   ----
       2.00        1.75      +
       2.00        1.75      +
       1.00        0.75      +
       4.00        4.25      +


  ------------------------------------
   Weak semantic preference violation:
  ------------------------------------

  Component 1
  ------------

   No weak semantic preference violence detected.


  Component 3
  ------------

   No weak semantic preference violence detected.

)";

// Without --save-results or a graph option, the run writes nothing next to the flow file; the
// output folder is never even created.
TEST_F(VarnelTest, PrintsTheReportsAndTheSummaryAndWritesNothingUnasked) {
    dir_.write("leagues.dat", kLeagues);
    const Result result = varnel({"-f", "leagues.dat", "--flow-analysis", "-s"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kLeaguesReport + summary("leagues.dat"));
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists("leagues_output"));
}

// The output folder is made beside the flow file, under data/. The results file must hold exactly
// what standard output received, and no graph data is written without a graph option.
TEST_F(VarnelTest, SavesTheSameReportsAndSummaryToTheResultsFile) {
    dir_.write("data/leagues.dat", kLeagues);
    const Result result =
        varnel({"--file", "data/leagues.dat", "--flow-analysis", "-s", "--save-results"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string expected = kLeaguesReport + summary("data/leagues.dat");
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(read_file("data/leagues_output/leagues.results"), expected);
    EXPECT_FALSE(fs::exists("data/leagues_output/leagues.graph_data.txt"));
}

// The run is called in the same process here so both streams can be built over one descriptor.
TEST_F(VarnelTest, AReportPrintedBeforeAFailureReachesTheScreenWholeAndFirst) {
    dir_.write("tiny.dat", kTiny);
    // A plain file named like the output folder makes --save-results fail only after the report
    // has been printed.
    dir_.write("tiny_output", "");
    // Both streams on one file, as on a terminal: the report sits in a large buffer when the
    // failure is written unbuffered.
    const std::string screen = dir_.file("screen.txt");
    // Both writers share this one descriptor, so the order of their bytes in the file is the order
    // in which they reached the system.
    const int fd = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    int status = 0;
    {
        my::WriterStream out(fd, 1 << 20);
        // A buffer of one byte sends the error straight through. Only run's tying of err to out
        // puts the buffered report ahead of it; without the tie the error would come first.
        my::WriterStream err(fd, 1);
        status = varnel::run({"-f", "tiny.dat", "--save-results"}, out, err);
    }
    ::close(fd);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(screen),
              kTinyReport + std::string("Error: Os { code: 20, kind: NotADirectory, message: "
                                        "\"Not a directory\", path: \"tiny_output\" }\n"));
}

// Reports of large potentials, from the program as started; every number is known from the
// flows. Weights where base^potential overflows a double: a tree fixes its potentials exactly
// (mean zero), C = −(5245.99 + 5236.4)/3 = −3494.13, A = C + 5245.99, B = C + 5236.4, and the
// weights 1.5^(p − A) / Σ are 1/(1 + 1.5^−9.59 + 1.5^−5245.99) = 0.97993 and 0.02007 for A
// and B, while C's rounds to 0. Two nodes joined twice are stretched exactly onto the range's
// ends; their fitted flows are both the mean flow (399451.539 − 61981.4863480852)/2 once the
// negative arc is turned round, and the angle acos((b·f)/(|b||f|)) is 53.82 degrees. Three
// nodes of potentials −4/3, −1/3 and 5/3 stretched onto (0, 10^13) put the middle one at
// 10^13/3, where doubles lie 2^-11 apart: refused, for the stretch.
TEST_F(VarnelTest, ThePrintedNumbersOfLargePotentials) {
    // These cases run the built program, so the status and both streams are exactly what a user
    // would see.
    struct Case {
        const char* name;
        const char* flows;
        std::vector<std::string> options;
        int status;
        std::string out;
        std::string err;
    };
    // Every case shares this project header and table head, since all use the project name Big.
    const std::string table =
        "\n"
        "  -----------------------------------\n"
        "  Project: Big\n"
        "  -----------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n";
    // The second case spells its summary out by hand so that it shows the x range it was given on
    // the command line.
    const std::string options = " base: 1.5\n xrange: 0,1000000000\n arcs_norm: none\n";
    const Case cases[] = {
        {"weights where the powers overflow",
         "nodes_names = A, B, C;\n[arcs]\nheads = A, B;\ntails = C, C;\n"
         "fvalues = 5245.99, 5236.4;\n",
         {},
         0,
         table +
             "      1        A   1751.8600    0.9799\n"
             "      2        B   1742.2700    0.0201\n"
             "      3        C   -3494.1300    0.0000\n"
             "    inc. 0 (deg)\n" +
             summary("big.dat"),
         ""},
        {"two nodes stretched onto 0..10^9",
         "nodes_names = A, B;\n[arcs]\nheads = B, B;\ntails = A, A;\n"
         "fvalues = -61981.4863480852, 399451.539;\n",
         {"-x", "0,1000000000"},
         0,
         table +
             "      1        A     0.0000    0.0000\n"
             "      2        B   1000000000.0000    1.0000\n"
             "    inc. 53.82 (deg)\n\n" +
             options + " aggregation: None\n   --file: big.dat\n\n",
         ""},
        {"a stretch no double can print",
         "nodes_names = A, B, C;\n[arcs]\nheads = B, C;\ntails = A, B;\nfvalues = 1, 2;\n",
         {"-x", "0,10000000000000"},
         1,
         "",
         "  [Error] Enable to solve by components Comp_1 of 'Big': no solve method reached the "
         "precision of the printed potentials: the x range stretches the potentials beyond what "
         "a double holds to 4 decimals\n\n"},
    };
    // Each case rewrites big.dat with the same project header; its flows text begins the [nodes]
    // section and holds the arcs.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dir_.write("big.dat",
                   std::string("[project]\nproject_name = Big;\n[nodes]\n") + test.flows);
        std::vector<std::string> args = {"-f", "big.dat"};
        // Case options go after the file option, so a case with no options runs with the
        // configuration's settings.
        args.insert(args.end(), test.options.begin(), test.options.end());
        const auto run = my::run_captured(VARNEL_PROGRAM, args);
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->status.code, test.status);
        EXPECT_EQ(run->out, test.out);
        EXPECT_EQ(run->err, test.err);
    }
}

// A nonzero code is shown with the kind from the errno table, its description, and the path only
// when the path is not empty, all in debug form. A code of 0 shows message() alone, which puts the
// path before ": Not a regular file" when there is one.
TEST(SystemErrorDebugTest, ShowsKindCodeAndMessage) {
    struct Case {
        my::SystemError error;
        const char* debug;
    };
    // EIO is not in the kind table, so it falls back to Other. The path case checks that quotes
    // and a newline in the path are escaped in the output.
    const std::vector<Case> cases = {
        {{ENOENT, ""}, "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
        {{EACCES, "out/\"a\"\nb.results"},
         "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\", path: "
         "\"out/\\\"a\\\"\\nb.results\" }"},
        {{EACCES, ""}, "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }"},
        {{EIO, ""}, "Os { code: 5, kind: Other, message: \"Input/output error\" }"},
        {{0, "out/a.results"}, "\"out/a.results: Not a regular file\""},
        {{0, ""}, "\"Not a regular file\""},
    };
    // These are compared directly against the function, without a run, so the kind table and the
    // escaping are checked on their own.
    for (const Case& c : cases) EXPECT_EQ(varnel::system_error_debug(c.error), c.debug);
}

}  // namespace
