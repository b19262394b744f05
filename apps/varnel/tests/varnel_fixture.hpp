// What the tests of a varnel run share: a fresh working folder with its "flow.config", the
// tiny flow file and its report, and runs of varnel::run with the streams captured.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "varnel/run.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace varnel_run_testing {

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

inline std::string summary(const std::string& file) {
    return "\n base: 1.5\n arcs_norm: none\n aggregation: None\n   --file: " + file + "\n\n";
}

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

}  // namespace varnel_run_testing
