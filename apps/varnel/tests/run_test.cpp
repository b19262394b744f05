#include "varnel/run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "my/buffered_writer.hpp"
#include "my/process.hpp"
#include "varnel_testing/attributes.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/refused_start.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kConfig =
    "[paths]\ndata_input_dir = data\ndata_output_dir = plot_output\nplot_script = plot.R\n";

constexpr const char* kTiny =
    "[project]\nproject_name = Tiny;\n[nodes]\nnodes_names = A, B;\n"
    "[arcs]\nheads = B;\ntails = A;\nfvalues = 1;\n";

constexpr const char* kTinyReport =
    "\n"
    "  -----------------------------------\n"
    "  Project: Tiny\n"
    "  -----------------------------------\n"
    "    idx     node  potential   weights\n"
    "    ---   ------  ---------   -------\n"
    "      1        A    -0.5000    0.4000\n"
    "      2        B     0.5000    0.6000\n"
    "    inc. 0 (deg)\n";

std::string summary(const std::string& file) {
    return "\n base: 1.5\n arcs_norm: none\n aggregation: None\n   --file: " + file + "\n\n";
}

constexpr const char* kRWarning =
    "[Warning] R is not installed or not found on PATH.\n"
    "  Graph visualization requires R: https://www.r-project.org/\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";

using varnel_testing::read_file;

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Each test runs in a fresh working directory holding "flow.config"; bin/ in it holds the
// stand-in programs a test writes, and is the whole search path unless a test adds more.
class VarnelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_path_ = std::getenv("PATH");
        fs::create_directory("bin");
        set_path(dir_.file("bin"));
        dir_.write("flow.config", kConfig);
    }
    void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
    static void set_path(const std::string& path) { setenv("PATH", path.c_str(), 1); }
    void program(const std::string& name, const std::string& body) const {
        fs::permissions(dir_.write("bin/" + name, "#!/bin/sh\n" + body), fs::perms::owner_all);
    }
    static Result varnel(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = varnel::run(args, out, err);
        return {status, out.str(), err.str()};
    }

    varnel_testing::TempDir dir_{"varnel_test_"};
    varnel_testing::WorkingDirectory cwd_{dir_.path()};
    std::string old_path_;
};

TEST_F(VarnelTest, BadInputEndsTheRunWithItsMessageAndStatus) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::string arg_help = "\nRun with --help for more information.\n";
    const std::string zero_message =
        "Error: \"Can't logarithm arc value which is ZERO. Check input data file or args flag. "
        "Called from: update_cosmetics\"\n";
    const std::string zero_flow =
        "[nodes]\nnodes_names = A, B, C;\n[arcs]\nheads = B, C;\ntails = A, B;\nfvalues = 1, 0;\n";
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
             program("Rscript", "[ \"$1\" = -e ] && /bin/rm \"$0\"\nexit 0\n");
             dir_.write("data/tiny.dat", kTiny);
         },
         {"-f", "data/tiny.dat", "--draw-graph"},
         1,
         kTinyReport,
         "Error: \"\\n [Warning] Failed to execute graph drawing. May be 'plot.R' is not "
         "executable.\\n\\nNo such file or directory (os error 2)\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run stuck on a FIFO ends the test instead of hanging it.
        ::alarm(60);
        dir_.write("flow.config", kConfig);
        dir_.write("tiny.dat", kTiny);
        c.setup();
        const Result result = varnel(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        fs::remove_all("tiny_output");
        ::alarm(0);
    }
}

constexpr const char* kLeagues =
    "# Two groups of alternatives and one that was never compared.\n"
    "[project]\nproject_name = Two leagues;\n"
    "[nodes]\nnodes_names = A, B, C, Lone, X, Y, Z, W;\n"
    "[arcs]\nheads = B, C, C;\ntails = A, B, A;\nfvalues = 1, 1, 3;\n"
    "[arcs-second]\nheads = Y, Z, W, W;\ntails = X, Y, Z, X;\nfvalues = 2, 2, 1, 4;\n";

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

TEST_F(VarnelTest, PrintsTheReportsAndTheSummaryAndWritesNothingUnasked) {
    dir_.write("leagues.dat", kLeagues);
    const Result result = varnel({"-f", "leagues.dat", "--flow-analysis", "-s"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kLeaguesReport + summary("leagues.dat"));
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists("leagues_output"));
}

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

TEST_F(VarnelTest, WithoutRWritesTheGraphDataAndStillTriesTheViewer) {
    dir_.write("data/tiny.dat", kTiny);
    const Result drawn = varnel({"-f", "data/tiny.dat", "--draw-graph"});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.out, kTinyReport + summary("data/tiny.dat"));
    EXPECT_EQ(drawn.err, kRWarning);
    EXPECT_EQ(read_file("data/tiny_output/tiny.graph_data.txt"),
              "project_name = Tiny\nnodes = A,B\ncomponent = [0, 0]\npotential = [-0.5, 0.5]\n"
              "weights = [0.4, 0.6]\nidxin = [2]\nidxout = [1]\nflowvalues = [1.0]\n"
              "tree_idxs = [1]\nchords_idxs = []\ncycle_inconsistency = []\n");

    const Result shown = varnel({"-f", "data/tiny.dat", "--show-graph"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, kTinyReport + summary("data/tiny.dat"));
    EXPECT_EQ(shown.err, kRWarning + std::string("Error: File not found: ") +
                             dir_.file("plot_output/tiny_output/tiny.svg") + "\n");
}

// Links to files not written yet, as a user sets them up to keep the outputs elsewhere: the
// files they name are written, and the links stay.
TEST_F(VarnelTest, DanglingLinksAtTheOutputPathsAreFollowed) {
    dir_.write("data/tiny.dat", kTiny);
    fs::create_directories("data/tiny_output");
    fs::create_directories("kept");
    fs::create_symlink("../../kept/tiny.results", "data/tiny_output/tiny.results");
    fs::create_symlink("second", "data/tiny_output/tiny.graph_data.txt");
    fs::create_symlink(dir_.file("kept/graph.txt"), "data/tiny_output/second");
    const Result result = varnel({"-f", "data/tiny.dat", "--save-results", "--draw-graph"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file("kept/tiny.results"), kTinyReport + summary("data/tiny.dat"));
    EXPECT_TRUE(read_file("kept/graph.txt").starts_with("project_name = Tiny\nnodes = A,B\n"));
    for (const char* link : {"tiny.results", "tiny.graph_data.txt", "second"}) {
        EXPECT_TRUE(fs::is_symlink(fs::path("data/tiny_output") / link)) << link;
    }
    EXPECT_EQ(varnel_testing::entry_count("kept"), 2);
}

// A results file with a second name, owned by someone else (when the tests run as root): both
// names show the new results, and the owner stays.
TEST_F(VarnelTest, AResultsFileKeepsItsOtherNameAndItsOwner) {
    dir_.write("tiny.dat", kTiny);
    const std::string results = dir_.write("tiny_output/tiny.results", "earlier\n");
    const std::string other = dir_.file("other_name.results");
    fs::create_hard_link(results, other);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(results.c_str(), 4321, 4322), 0);
    }
    const Result result = varnel({"-f", "tiny.dat", "--save-results"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(results), kTinyReport + summary("tiny.dat"));
    EXPECT_EQ(read_file(other), kTinyReport + summary("tiny.dat"));
    EXPECT_TRUE(fs::equivalent(results, other));
    struct stat info {};
    ASSERT_EQ(::stat(results.c_str(), &info), 0);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
}

// A results file shared through an access ACL (user 4321 may write it, the file's group only
// read it, though the group bits of its mode say rw-) and marked with a user attribute keeps
// both, and its mode, when a run replaces it.
TEST_F(VarnelTest, AResultsFileKeepsItsAclAndExtendedAttributes) {
    if (const std::string why = varnel_testing::attributes_unsupported(dir_.path()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    dir_.write("tiny.dat", kTiny);
    const std::string results = dir_.write("tiny_output/tiny.results", "earlier\n");
    ASSERT_EQ(::chmod(results.c_str(), 0664), 0);
    const std::map<std::string, std::string> attributes = {
        {"system.posix_acl_access", varnel_testing::shared_acl()},
        {"user.note", "weekly figures"},
    };
    for (const auto& [name, value] : attributes) {
        ASSERT_EQ(varnel_testing::set_attribute(results, name, value), 0) << name;
    }
    const Result result = varnel({"-f", "tiny.dat", "--save-results"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(results), kTinyReport + summary("tiny.dat"));
    EXPECT_EQ(varnel_testing::attributes_of(results), attributes);
    struct stat info {};
    ASSERT_EQ(::stat(results.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(varnel_testing::entry_count("tiny_output"), 1);
}

// Starts the built program with `args`, its standard output on `stdout_fd` (the null device
// when -1) and its standard error into `err_file`, with `attributes` when given; its process
// id, or -1.
pid_t spawn_program(const std::vector<std::string>& args, int stdout_fd,
                    const std::string& err_file, const posix_spawnattr_t* attributes) {
    std::vector<std::string> argv_text = {VARNEL_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd < 0) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    pid_t pid = -1;
    if (posix_spawn(&pid, VARNEL_PROGRAM, &actions, attributes, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The built program started with the given signals at their default action and unblocked,
// standard output thrown away and standard error into `err_file`, and without core files; its
// process id, or -1.
pid_t start_program(const std::vector<std::string>& args, const std::string& err_file) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const pid_t pid = spawn_program(args, -1, err_file, &attributes);
    posix_spawnattr_destroy(&attributes);
    const rlimit no_core{0, 0};
    if (pid > 0) ::prlimit(pid, RLIMIT_CORE, &no_core, nullptr);
    return pid;
}

// Starts the built program with `args` and stops it the moment a file whose name begins with
// `prefix` is created in `folder`. True when it was stopped while that file was still there
// beside the other names of `folder` (`names` in all); false when it got past the file before
// it stopped, after letting it finish.
bool stopped_while_writing(pid_t& pid, const std::vector<std::string>& args,
                           const std::string& folder, const std::string& prefix,
                           std::ptrdiff_t names, const std::string& err_file) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return false;
    pid = start_program(args, err_file);
    alignas(inotify_event) char events[4096];
    for (bool created = pid <= 0; !created;) {
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            created = created || (event->len > 0 && std::string(event->name).starts_with(prefix));
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    if (pid <= 0) return false;
    ::kill(pid, SIGSTOP);
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
    if (varnel_testing::entry_count(folder) == names) {
        return true;
    }
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
    return false;
}

// Ctrl-C, a kill, a closed terminal and Ctrl-\ in the middle of writing the results: the run
// is frozen the moment its new file appears, then sent the signal. The new file is removed,
// the earlier results stay, and the program ends by that very signal, which a shell shows as
// 130, 143, 129 and 131.
TEST_F(VarnelTest, ASignalMidWriteRemovesTheNewFileAndEndsTheRunByIt) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200'000));
    const std::string err_file = dir_.file("err.txt");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        ::alarm(300);
        // A machine busy elsewhere may let a run finish its file before it is stopped; it is
        // then started again.
        pid_t pid = -1;
        bool stopped = false;
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            dir_.write("ring_output/ring.results", "earlier results\n");
            stopped = stopped_while_writing(pid, {"-f", "ring.dat", "--save-results"},
                                            "ring_output", ".ring.results.", 2, err_file);
        }
        ASSERT_TRUE(stopped);
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::alarm(0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(read_file(err_file), "");
        EXPECT_EQ(read_file("ring_output/ring.results"), "earlier results\n");
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
    }
}

// The real R and the shipped plot script, run by the built program as a user would.
class DrawingTest : public VarnelTest {
  protected:
    void SetUp() override {
        VarnelTest::SetUp();
        set_path(old_path_);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "flow.config", "flow.config",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(EXAMPLES_DIR) / "plot.R", "plot.R");
        dir_.write("data/tiny.dat", kTiny);
    }
    std::string svg() const { return dir_.file("plot_output/tiny_output/tiny.svg"); }
};

TEST_F(DrawingTest, DrawsAValidSvgWhereTheViewerLooks) {
    const auto run = my::run_captured(VARNEL_PROGRAM, {"-f", "data/tiny.dat", "--draw-graph"});
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->out, kTinyReport + std::string(" stdout:\n\n") + summary("data/tiny.dat"));
    EXPECT_EQ(run->err, "");
    const std::string picture = read_file(svg());
    EXPECT_TRUE(picture.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "))
        << picture.substr(0, 200);
    EXPECT_TRUE(picture.ends_with("</svg>\n"));
}

TEST_F(DrawingTest, AFlowFileWhoseNameHoldsALineFeedIsDrawn) {
    const std::string name = "line\nfeed";
    dir_.write("data/" + name + ".dat", kTiny);
    const auto run =
        my::run_captured(VARNEL_PROGRAM, {"-f", "data/" + name + ".dat", "--draw-graph"});
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->out,
              kTinyReport + std::string(" stdout:\n\n") + summary("data/" + name + ".dat"));
    EXPECT_EQ(run->err, "");
    const std::string picture =
        read_file(dir_.file("plot_output/" + name + "_output/" + name + ".svg"));
    EXPECT_TRUE(picture.ends_with("</svg>\n"));
}

// Two projects, each with its own small.dat: the plot script reads data/small_output/, so
// the second project's graph data, beside sub/small.dat, cannot be drawn.
TEST_F(DrawingTest, AFlowFileOutsideTheDataInputFolderIsNeitherDrawnNorShown) {
    dir_.write("data/small.dat", kTiny);
    dir_.write("sub/small.dat",
               "[project]\nproject_name = Other;\n[nodes]\nnodes_names = P, Q;\n"
               "[arcs]\nheads = Q;\ntails = P;\nfvalues = 3;\n");
    // Potentials -1.5 and 1.5; weights 1 / (1 + 1.5^3) and 1.5^3 / (1 + 1.5^3).
    const std::string other_report =
        "\n"
        "  -----------------------------------\n"
        "  Project: Other\n"
        "  -----------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n"
        "      1        P    -1.5000    0.2286\n"
        "      2        Q     1.5000    0.7714\n"
        "    inc. 0 (deg)\n" +
        summary("sub/small.dat");
    const std::string warning =
        "[Warning] Graph not drawn: its data were written to \"sub/small_output\" but the plot "
        "script reads \"" +
        dir_.file("data/small_output") +
        "\". The flow file must lie directly in data_input_dir to be drawn.\n";
    const std::string picture = dir_.file("plot_output/small_output/small.svg");
    const auto first = my::run_captured(VARNEL_PROGRAM, {"-f", "data/small.dat", "--draw-graph"});
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->status.success());
    ASSERT_TRUE(read_file(picture).ends_with("</svg>\n"));
    const auto first_drawn = fs::last_write_time(picture);

    // The first project's picture is neither redrawn nor shown; a viewer would leave a mark.
    const std::string viewer_mark = dir_.file("viewer_started");
    program("xdg-open", "echo \"$1\" > " + viewer_mark + "\n");
    set_path(dir_.file("bin") + ":" + old_path_);
    const auto shown = my::run_captured(VARNEL_PROGRAM, {"-f", "sub/small.dat", "--show-graph"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->status.success());
    EXPECT_EQ(shown->out, other_report);
    EXPECT_EQ(shown->err, warning);
    EXPECT_EQ(fs::last_write_time(picture), first_drawn);
    EXPECT_FALSE(fs::exists(viewer_mark));

    fs::remove(picture);
    const auto drawn = my::run_captured(VARNEL_PROGRAM, {"-f", "sub/small.dat", "--draw-graph"});
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->status.success());
    EXPECT_EQ(drawn->out, other_report);
    EXPECT_EQ(drawn->err, warning);
    EXPECT_TRUE(
        read_file("sub/small_output/small.graph_data.txt").starts_with("project_name = Other\n"));
    EXPECT_FALSE(fs::exists(picture));
}

TEST_F(DrawingTest, AFailingViewerIsOnlyReported) {
    program("xdg-open", "exit 4\n");
    set_path(dir_.file("bin") + ":" + old_path_);
    const Result result = varnel({"-f", "data/tiny.dat", "--show-graph"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kTinyReport + std::string(" stdout:\n\n") + summary("data/tiny.dat"));
    EXPECT_EQ(result.err,
              "Error: Failed to open file: " + svg() + ". Make sure xdg-open is installed.\n");
    EXPECT_TRUE(fs::exists(svg()));
}

TEST_F(VarnelTest, AReportPrintedBeforeAFailureReachesTheScreenWholeAndFirst) {
    dir_.write("tiny.dat", kTiny);
    dir_.write("tiny_output", "");
    // Both streams on one file, as on a terminal: the report sits in a large buffer when the
    // failure is written unbuffered.
    const std::string screen = dir_.file("screen.txt");
    const int fd = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    int status = 0;
    {
        my::WriterStream out(fd, 1 << 20);
        my::WriterStream err(fd, 1);
        status = varnel::run({"-f", "tiny.dat", "--save-results"}, out, err);
    }
    ::close(fd);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(screen),
              kTinyReport + std::string("Error: Os { code: 20, kind: NotADirectory, message: "
                                        "\"Not a directory\", path: \"tiny_output\" }\n"));
}

// The built program with its standard output on `stdout_fd`, its standard error captured
// in a file; SIGPIPE is ignored by the caller, as some shells and services do.
struct ProgramEnd {
    int code = -1;
    int signal = 0;
    std::string err;
};

ProgramEnd run_program_with_stdout(int stdout_fd, const std::vector<std::string>& args,
                                   const std::string& err_file) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = spawn_program(args, stdout_fd, err_file, nullptr);
    std::signal(SIGPIPE, previous);
    ProgramEnd end;
    if (pid < 0) return end;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) end.code = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
    end.err = read_file(err_file);
    return end;
}

TEST_F(VarnelTest, StandardOutputThatCannotBeWritten) {
    dir_.write("tiny.dat", kTiny);
    const std::string err_file = dir_.file("err.txt");

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const ProgramEnd on_full_disk = run_program_with_stdout(full, {"-f", "tiny.dat"}, err_file);
    ::close(full);
    EXPECT_EQ(on_full_disk.code, 1);
    EXPECT_EQ(on_full_disk.err,
              "Error: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n");

    // A reader that went away, as `varnel ... | head` leaves it: the program ends quietly by
    // SIGPIPE, as cat and seq do.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const ProgramEnd on_closed_pipe =
        run_program_with_stdout(ends[1], {"-f", "tiny.dat", "--flow-analysis"}, err_file);
    ::close(ends[1]);
    EXPECT_EQ(on_closed_pipe.signal, SIGPIPE);
    EXPECT_EQ(on_closed_pipe.err, "");
}

// A file-size limit (`ulimit -f 1`: 1024 bytes) that the results or the graph data outgrow:
// the program lives on to say which file failed, with status 1, after the same reports, and
// the earlier file stays whole.
TEST_F(VarnelTest, AFileSizeLimitFailsTheWriteWithItsMessageAndKeepsTheEarlierFile) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200));
    const std::vector<std::string> cases[] = {{"--save-results", "ring_output/ring.results"},
                                              {"--draw-graph", "ring_output/ring.graph_data.txt"}};
    // The program, not whoever started it, must keep the signal from ending it.
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const std::vector<std::string> args = {"-f", "ring.dat", c[0]};
        const auto unlimited = my::run_captured(VARNEL_PROGRAM, args);
        ASSERT_TRUE(unlimited.has_value());
        ASSERT_EQ(unlimited->status.code, 0) << unlimited->err;
        ASSERT_GT(fs::file_size(c[1]), 1024u);
        const std::string earlier = "an earlier run's file, complete\n";
        dir_.write(c[1], earlier);

        std::vector<std::string> limited = {"--fsize=1024", VARNEL_PROGRAM};
        limited.insert(limited.end(), args.begin(), args.end());
        const auto run = my::run_captured("/usr/bin/prlimit", limited);
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value()) << "signal " << *run->status.signal;
        EXPECT_EQ(run->status.code, 1);
        // The reports before the failure, without the summary.
        EXPECT_EQ(run->out, unlimited->out.substr(0, unlimited->out.find("\n base: ")));
        EXPECT_EQ(
            run->err,
            "Error: Os { code: 27, kind: FileTooLarge, message: \"File too large\", path: \"" +
                c[1] + "\" }\n");
        EXPECT_EQ(read_file(c[1]), earlier);
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
        fs::remove_all("ring_output");
    }
    std::signal(SIGXFSZ, previous);
}

// Two runs on one flow file with different options, at the same time: the results file is
// always the whole of one run's results, never a mix of the two.
TEST_F(VarnelTest, TwoRunsAtOnceLeaveTheWholeResultsOfOne) {
    dir_.write("ring.dat", varnel_testing::ring_flow_file(20'000));
    const std::vector<std::vector<std::string>> options = {
        {"-f", "ring.dat", "--save-results"},
        {"-f", "ring.dat", "--save-results", "-s", "-b", "2"},
    };
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<tl::expected<my::CapturedRun, std::error_code>> runs(options.size());
        {
            std::vector<std::jthread> started;
            for (std::size_t i = 0; i < options.size(); ++i) {
                started.emplace_back(
                    [&, i] { runs[i] = my::run_captured(VARNEL_PROGRAM, options[i]); });
            }
        }
        for (const auto& run : runs) {
            ASSERT_TRUE(run.has_value());
            ASSERT_EQ(run->status.code, 0) << run->err;
        }
        ASSERT_NE(runs[0]->out, runs[1]->out);
        // What a run saves is what it printed.
        const std::string saved = read_file("ring_output/ring.results");
        EXPECT_TRUE(saved == runs[0]->out || saved == runs[1]->out)
            << saved.size() << " bytes, runs printed " << runs[0]->out.size() << " and "
            << runs[1]->out.size();
        EXPECT_EQ(varnel_testing::entry_count("ring_output"), 1);
    }
}

TEST_F(VarnelTest, OutOfMemoryEndsWithItsMessageAndStatusOneNeverAnAbort) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("ring.dat", varnel_testing::ring_flow_file(200'000));
    set_path(dir_.file("bin") + ":" + old_path_);
    const std::string reading = "Error: not enough memory for reading the flow file \"ring.dat\"\n";
    const std::string solving =
        "Error: not enough memory for the flow graph: 200000 nodes, 400000 arcs\n";
    // From a limit the file cannot be read under to one the whole run fits in: every step of
    // the run meets the end of its memory at one of them.
    bool read_failed = false, solve_failed = false, succeeded = false;
    for (const int mebibytes : {48, 96, 160, 192, 1024}) {
        const auto run = my::run_captured("prlimit", {"--as=" + std::to_string(mebibytes << 20),
                                                      VARNEL_PROGRAM, "-f", "ring.dat"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << mebibytes << " MiB: signal " << *run->status.signal;
        if (run->status.code == 0) {
            succeeded = true;
            EXPECT_EQ(run->err, "") << mebibytes << " MiB";
            continue;
        }
        EXPECT_EQ(run->status.code, 1) << mebibytes << " MiB";
        EXPECT_TRUE(run->err == reading || run->err == solving)
            << mebibytes << " MiB: " << run->err;
        read_failed = read_failed || run->err == reading;
        solve_failed = solve_failed || run->err == solving;
    }
    EXPECT_TRUE(read_failed);
    EXPECT_TRUE(solve_failed);
    EXPECT_TRUE(succeeded);
}

// Under address-space limits from below what the program's libraries need up to what the
// tiny run needs, stepped by a quarter of the standard output's 1 MiB buffer: the runs the
// loader starts either succeed or end with a message and status 1, never an abort, and the
// memory of the program's own start-up (the buffer, the arguments) runs out at some of them.
TEST_F(VarnelTest, MemoryRunningOutAtStartUpEndsWithItsMessageAndStatusOne) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("tiny.dat", kTiny);
    set_path(old_path_);
    const std::string startup = "Error: not enough memory for starting varnel\n";
    const std::string reading = "Error: not enough memory for reading the flow file \"tiny.dat\"\n";
    bool startup_failed = false, succeeded = false;
    for (long kibibytes = 32 << 10; kibibytes <= 64 << 10; kibibytes += 256) {
        const auto run = my::run_captured("prlimit", {"--as=" + std::to_string(kibibytes << 10),
                                                      VARNEL_PROGRAM, "-f", "tiny.dat"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << kibibytes << " KiB: signal " << *run->status.signal << "\n"
            << run->err;
        // The program's own code never ran.
        if (varnel_testing::refused_start(run->status, run->err)) continue;
        if (run->status.code == 0) {
            succeeded = true;
            EXPECT_EQ(run->out, kTinyReport + summary("tiny.dat")) << kibibytes << " KiB";
            continue;
        }
        EXPECT_EQ(run->status.code, 1) << kibibytes << " KiB";
        EXPECT_TRUE(run->err == startup || run->err == reading)
            << kibibytes << " KiB: " << run->err;
        startup_failed = startup_failed || run->err == startup;
    }
    EXPECT_TRUE(startup_failed);
    EXPECT_TRUE(succeeded);
}

// Under address-space limits from where the program's libraries load up to the first under
// which the whole run fits, a quarter MiB apart: every run that fails names the step that
// ran out, the inconsistency report at some of them, long after the graph was solved.
TEST_F(VarnelTest, MemoryRunningOutNamesTheStepThatRanOut) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    dir_.write("ring.dat", varnel_testing::ring_flow_file(300));
    set_path(old_path_);
    const std::string shape = ": 300 nodes, 600 arcs\n";
    const std::string startup = "Error: not enough memory for starting varnel\n";
    const std::string reading = "Error: not enough memory for reading the flow file \"ring.dat\"\n";
    const std::string solving = "Error: not enough memory for the flow graph" + shape;
    const std::string ranking = "Error: not enough memory for the ranking report" + shape;
    const std::string analysis = "Error: not enough memory for the inconsistency report" + shape;
    bool analysis_failed = false;
    for (long kibibytes = 32 << 10; kibibytes <= 128 << 10; kibibytes += 256) {
        const auto run =
            my::run_captured("prlimit", {"--as=" + std::to_string(kibibytes << 10), VARNEL_PROGRAM,
                                         "-f", "ring.dat", "--flow-analysis"});
        ASSERT_TRUE(run.has_value());
        ASSERT_TRUE(run->status.code.has_value())
            << kibibytes << " KiB: signal " << *run->status.signal << "\n"
            << run->err;
        // The program's own code never ran.
        if (varnel_testing::refused_start(run->status, run->err)) continue;
        if (run->status.code == 0) break;
        EXPECT_EQ(run->status.code, 1) << kibibytes << " KiB";
        EXPECT_TRUE(run->err == startup || run->err == reading || run->err == solving ||
                    run->err == ranking || run->err == analysis)
            << kibibytes << " KiB: " << run->err;
        analysis_failed = analysis_failed || run->err == analysis;
    }
    EXPECT_TRUE(analysis_failed);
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
    struct Case {
        const char* name;
        const char* flows;
        std::vector<std::string> options;
        int status;
        std::string out;
        std::string err;
    };
    const std::string table =
        "\n"
        "  -----------------------------------\n"
        "  Project: Big\n"
        "  -----------------------------------\n"
        "    idx     node  potential   weights\n"
        "    ---   ------  ---------   -------\n";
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
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        dir_.write("big.dat",
                   std::string("[project]\nproject_name = Big;\n[nodes]\n") + test.flows);
        std::vector<std::string> args = {"-f", "big.dat"};
        args.insert(args.end(), test.options.begin(), test.options.end());
        const auto run = my::run_captured(VARNEL_PROGRAM, args);
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->status.code, test.status);
        EXPECT_EQ(run->out, test.out);
        EXPECT_EQ(run->err, test.err);
    }
}

TEST(SystemErrorDebugTest, ShowsKindCodeAndMessage) {
    struct Case {
        my::SystemError error;
        const char* debug;
    };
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
    for (const Case& c : cases) EXPECT_EQ(varnel::system_error_debug(c.error), c.debug);
}

}  // namespace
