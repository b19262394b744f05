/*
 * Tests R detection and the drawing and opening of graph pictures by pointing PATH at a folder of
 * shell scripts that the tests write, so each case decides whether Rscript or xdg-open exists and
 * how it answers. The scripts echo their arguments, so the expected output shows how a data file's
 * path becomes the plot script's arguments, what goes to the error stream, and when drawing is
 * refused or fails. SetUp runs before any script is written, and TearDown restores PATH.
 */
#include "engine/r_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRWarning =
    "[Warning] R is not installed or not found on PATH.\n"
    "  Graph visualization requires R: https://www.r-project.org/\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";

constexpr const char* kPackageWarning =
    "[Warning] R is installed but required libraries are missing.\n"
    "  Install them by running:\n"
    "  Rscript -e \"install.packages(c('dplyr', 'igraph', 'readr', 'stringr', 'RColorBrewer'), "
    "repos='https://cloud.r-project.org')\"\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";

// Each test gets a folder whose bin/ is the whole search path, holding the stand-in programs
// the test writes; so which outside programs exist and what they do is decided here.
class RCheckTest : public ::testing::Test {
  protected:
    // PATH is replaced, not extended, so a program absent from bin/ is not found at all; the old
    // value is saved first for TearDown.
    void SetUp() override {
        fs::create_directory(dir_.file("bin"));
        old_path_ = std::getenv("PATH");
        setenv("PATH", dir_.file("bin").c_str(), 1);
    }
    void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
    void program(const std::string& name, const std::string& body) {
        // owner_all makes the written script executable by the test's user.
        fs::permissions(dir_.write("bin/" + name, "#!/bin/sh\n" + body), fs::perms::owner_all);
    }
    // An Rscript that passes the R check (the library test ends with `library_status`) and
    // runs a "plot script" made of `body`.
    void rscript(const std::string& body, int library_status = 0) {
        // --version and -e are answered before `body`, so body runs only for the plot call, whose
        // first argument is the plot script's path.
        program("Rscript", "case \"$1\" in\n--version) exit 0;;\n-e) exit " +
                               std::to_string(library_status) + ";;\nesac\n" + body);
    }
    static my::AppConfig config() {
        my::AppConfig c;
        // /d/in is data_input_dir; these values reappear in the Rscript arguments expected below.
        c.paths = {"", "/d/in", "/d/out", "/d/Rlib", "/d/plot.R"};
        return c;
    }

    varnel_testing::TempDir dir_{"r_check_test_"};
    std::string old_path_;
};

TEST_F(RCheckTest, WarnsWhenROrItsPackagesAreMissing) {
    struct Case {
        const char* rscript;  // nullptr: no Rscript at all
        bool usable;
        const char* warning;
    };
    // A missing Rscript, a failing --version or one killed by a signal all give the R warning;
    // --version passing while the library check fails gives the package warning; the last script
    // succeeds only on that exact -e expression, which pins the libraries checked and their order.
    const std::vector<Case> cases = {
        {nullptr, false, kRWarning},
        {"exit 1\n", false, kRWarning},
        {"kill -KILL $$\n", false, kRWarning},
        {"[ \"$1\" = --version ] && exit 0\nexit 1\n", false, kPackageWarning},
        {"[ \"$1\" = -e ] && [ \"$2\" = \"library(igraph); library(dplyr); library(readr); "
         "library(stringr); library(RColorBrewer)\" ] && exit 0\n"
         "[ \"$1\" = --version ] && echo R && exit 0\nexit 1\n",
         true, ""},
    };
    for (const Case& c : cases) {
        fs::remove(dir_.file("bin/Rscript"));
        if (c.rscript != nullptr) program("Rscript", c.rscript);
        std::ostringstream err;
        EXPECT_EQ(engine::check_r_for_graph(err), c.usable) << c.rscript;
        EXPECT_EQ(err.str(), c.warning) << c.rscript;
    }
}

TEST_F(RCheckTest, RunsThePlotScriptWithItsFoldersAndPrintsWhatItPrinted) {
    struct Case {
        const char* data_file;
        const char* script;
        std::string out;
    };
    // The first script prints the plot call's arguments: the plot script, the data file's name
    // without .graph_data.txt (b.txt gives b), data_input_dir and the output folder each joined
    // with the file's parent folder name, then /d/Rlib. Output is framed as " stdout:\n", the
    // text, "\n", plus a stderr line only when something went there; exit status 3 does not fail
    // the drawing. A byte that is not valid UTF-8 comes back as the replacement character.
    const std::vector<Case> cases = {
        {"/w/data/run_output/run.graph_data.txt",
         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done\nprintf 'careful' >&2\nexit 3\n",
         " stdout:\n/d/plot.R\nrun\n/d/in/run_output\n/d/out/run_output\n/d/Rlib\n\n"
         " stderr: careful\n"},
        {"o/a.graph_data.txt", "printf '%s' \"$2\"\n", " stdout:\na\n"},
        {"o/.graph_data.txt", "printf '%s' \"$2\"\n", " stdout:\n\n"},
        {"o/b.txt", "printf '%s|%s' \"$2\" \"$3\"\n", " stdout:\nb|/d/in/o\n"},
        {"o/c.graph_data.txt", "", " stdout:\n\n"},
        {"o/d.graph_data.txt", "printf 'caf\\351\\n'\n", " stdout:\ncaf\xEF\xBF\xBD\n\n"},
    };
    for (const Case& c : cases) {
        rscript(c.script);
        std::ostringstream out;
        const auto drawn = engine::write_svg_using_igraph(c.data_file, config(), out);
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
        EXPECT_EQ(out.str(), c.out) << c.data_file;
    }
}

TEST_F(RCheckTest, DrawingFailsOnUnusablePathsAndWhenRscriptCannotStart) {
    struct Case {
        const char* data_file;
        const char* message;
    };
    // A bare name, a file directly under /, and an empty file name fail before Rscript is sought;
    // the last path is usable but bin/ holds no Rscript, so the start fails and the system error
    // follows the warning.
    const std::vector<Case> cases = {
        {"run.graph_data.txt", "Can't extract parent dir name"},
        {"/run.graph_data.txt", "Can't extract parent dir name"},
        {"w/out/", "Can't get stem "},
        {"w/run_output/run.graph_data.txt",
         "\n [Warning] Failed to execute graph drawing. May be 'plot.R' is not executable.\n\n"
         "No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        const auto drawn = engine::write_svg_using_igraph(c.data_file, config(), out);
        ASSERT_FALSE(drawn.has_value()) << c.data_file;
        EXPECT_EQ(drawn.error(), c.message);
        EXPECT_EQ(out.str(), "");
    }
}

TEST_F(RCheckTest, WriteSvgDrawsOnlyWhenAskedAndWhenRIsThere) {
    const varnel_testing::WorkingDirectory cwd(dir_.path());
    // data_input_dir is in/, the folder holding run_output, so the folder check lets drawing go
    // ahead.
    const std::string data_file = dir_.write("in/run_output/run.graph_data.txt", "");
    my::AppConfig in_folder = config();
    in_folder.paths.data_input_dir = dir_.file("in");
    struct Case {
        bool draw;
        bool show;
        bool with_r;
        std::string out;
        std::string err;
    };
    // Either draw_graph or show_graph starts a drawing; with R absent only the warning is written,
    // and every case still returns attempted.
    const std::vector<Case> cases = {
        {false, false, true, "", ""},
        {true, false, true, " stdout:\nrun\n", ""},
        {false, true, true, " stdout:\nrun\n", ""},
        {true, true, false, "", kRWarning},
    };
    for (const Case& c : cases) {
        fs::remove(dir_.file("bin/Rscript"));
        if (c.with_r) rscript("printf '%s' \"$2\"\n");
        engine::FlowArgs args;
        args.draw_graph = c.draw;
        args.show_graph = c.show;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(engine::write_svg(data_file, args, in_folder, out, err),
                  engine::Drawing::attempted);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

// The plot script reads <data_input_dir>/F: it runs, given that folder as written, only when
// that is the folder holding the data file, however either path is written.
TEST_F(RCheckTest, DrawsOnlyWhenTheScriptReadsTheDataFilesFolder) {
    const varnel_testing::WorkingDirectory cwd(dir_.path());
    dir_.write("data/run_output/run.graph_data.txt", "");
    dir_.write("sub/run_output/run.graph_data.txt", "");
    dir_.write("data/other_output/run.graph_data.txt", "");
    fs::create_directory_symlink(dir_.file("data"), dir_.file("link"));
    rscript("printf '%s' \"$3\"\n");
    const std::string data = dir_.file("data");
    const std::string sub = dir_.file("sub");
    struct Case {
        std::string data_input_dir;
        std::string data_file;
        // The script's input folder when it runs; else the folders the warning names.
        std::string script_input;
        std::string written = {};
    };
    // Folders are compared as the filesystem resolves them, so ./, a trailing slash, an absolute
    // path, .. and a symlink all match. A different existing folder, a missing one, or a
    // data_input_dir without the file's parent folder name is refused; script_input is
    // data_input_dir as written joined with that name.
    const std::vector<Case> cases = {
        {"data", "data/run_output/run.graph_data.txt", "data/run_output"},
        {"./data", "data/run_output/run.graph_data.txt", "./data/run_output"},
        {"data/", "./data/run_output/run.graph_data.txt", "data/run_output"},
        {data, "data/run_output/run.graph_data.txt", data + "/run_output"},
        {"sub/../data", data + "/run_output/run.graph_data.txt", "sub/../data/run_output"},
        {"link", "data/run_output/run.graph_data.txt", "link/run_output"},
        {data, "link/run_output/run.graph_data.txt", data + "/run_output"},
        {"data", "sub/run_output/run.graph_data.txt", "data/run_output", "sub/run_output"},
        {data, sub + "/run_output/run.graph_data.txt", data + "/run_output", sub + "/run_output"},
        {"missing", "data/run_output/run.graph_data.txt", "missing/run_output", "data/run_output"},
        {sub, "data/other_output/run.graph_data.txt", sub + "/other_output", "data/other_output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data_input_dir + " | " + c.data_file);
        my::AppConfig paths = config();
        paths.paths.data_input_dir = c.data_input_dir;
        engine::FlowArgs args;
        args.draw_graph = true;
        std::ostringstream out;
        std::ostringstream err;
        const auto drawn = engine::write_svg(c.data_file, args, paths, out, err);
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
        if (c.written.empty()) {
            EXPECT_EQ(*drawn, engine::Drawing::attempted);
            EXPECT_EQ(out.str(), " stdout:\n" + c.script_input + "\n");
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_EQ(*drawn, engine::Drawing::refused);
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str(), "[Warning] Graph not drawn: its data were written to \"" +
                                     c.written + "\" but the plot script reads \"" +
                                     c.script_input +
                                     "\". The flow file must lie directly in data_input_dir "
                                     "to be drawn.\n");
        }
    }
}

TEST_F(RCheckTest, OpensTheDrawingWhereTheScriptLeftIt) {
    const fs::path out_dir = dir_.path() / "out";
    const std::string svg = dir_.write("out/run_output/run.svg", "<svg/>");
    const std::string data = "w/run_output/run.graph_data.txt";
    // The script accepts only out_dir/<parent folder name>/<stem>.svg, so success shows how the
    // picture's path is built.
    program("xdg-open", "[ \"$1\" = \"" + svg + "\" ] && exit 0\nexit 9\n");
    EXPECT_TRUE(engine::open_in_default_app(data, out_dir.string()));

    program("xdg-open", "exit 1\n");
    EXPECT_EQ(engine::open_in_default_app(data, out_dir.string()).error(),
              "Failed to open file: " + svg + ". Make sure xdg-open is installed.");
    // xdg-open still exits 1 here, yet the message names the missing file, so existence is checked
    // before xdg-open starts; y.dat gives the same y.svg stem.
    EXPECT_EQ(engine::open_in_default_app("w/x_output/x.graph_data.txt", out_dir.string()).error(),
              "File not found: " + (out_dir / "x_output" / "x.svg").string());
    EXPECT_EQ(engine::open_in_default_app("w/y_output/y.dat", out_dir.string()).error(),
              "File not found: " + (out_dir / "y_output" / "y.svg").string());

    // With no xdg-open on PATH the start itself fails, giving the system error text instead of the
    // install hint.
    fs::remove(dir_.file("bin/xdg-open"));
    EXPECT_EQ(engine::open_in_default_app(data, out_dir.string()).error(),
              "No such file or directory (os error 2)");
}

}  // namespace
