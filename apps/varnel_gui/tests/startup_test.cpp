/*
 * Checks where start_up finds flow.config: first in the folder of the given executable path, then
 * in the working directory. Each test works in a fresh temporary folder. Each configuration file
 * carries its own plot_script, so the value read back shows which file was chosen. The tests also
 * check base_dir and the error text when neither place has a file.
 */
#include "varnel_gui/startup.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "varnel_testing/temp_dir.hpp"

namespace {

using varnel_testing::TempDir;
using varnel_testing::WorkingDirectory;

TEST(Startup, ConfigurationBesideTheExecutableWins) {
    const TempDir dir("varnel_gui_startup_");
    const WorkingDirectory cwd(dir.path());
    dir.write("flow.config", "[paths]\nplot_script = /cwd/plot.R\n");
    // The two files differ only in plot_script, so "/beside/plot.R" can come only from the one
    // beside the executable.
    dir.write("bin/flow.config", "[paths]\nplot_script = /beside/plot.R\n");
    const std::filesystem::path executable = dir.path() / "bin" / "varnel_gui";

    const auto startup = varnel_gui::start_up(executable);
    ASSERT_TRUE(startup) << startup.error();
    EXPECT_EQ(startup->base_dir, dir.path() / "bin");
    EXPECT_EQ(startup->config.paths.plot_script, "/beside/plot.R");
}

TEST(Startup, WorkingDirectoryServesWhenNothingIsBesideTheExecutable) {
    const TempDir dir("varnel_gui_startup_");
    const WorkingDirectory cwd(dir.path());
    dir.write("flow.config", "[paths]\nplot_script = /cwd/plot.R\n");
    // Two cases must fall back alike: an executable whose folder holds no flow.config, and no
    // executable path at all (an empty optional).
    for (const auto& executable :
         {std::optional<std::filesystem::path>(dir.path() / "bin" / "varnel_gui"),
          std::optional<std::filesystem::path>()}) {
        const auto startup = varnel_gui::start_up(executable);
        ASSERT_TRUE(startup) << startup.error();
        // An empty base_dir marks a configuration taken from the working directory.
        EXPECT_EQ(startup->base_dir, "");
        EXPECT_EQ(startup->config.paths.plot_script, "/cwd/plot.R");
        // Resolved against the working directory.
        EXPECT_EQ(startup->config.paths.data_input_dir, (dir.path() / "data").string());
    }
}

TEST(Startup, MissingConfigurationIsReported) {
    const TempDir dir("varnel_gui_startup_");
    const WorkingDirectory cwd(dir.path());
    const auto startup = varnel_gui::start_up(dir.path() / "varnel_gui");
    ASSERT_FALSE(startup);
    // The message names the bare file name, not a folder that was searched.
    EXPECT_EQ(startup.error(), "Failed to load config: cannot open file flow.config");
}

}  // namespace
