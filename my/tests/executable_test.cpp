/*
 * Tests that executable_path names this test binary, and that beside_executable(executable, name)
 * gives the file of that name in the executable's folder when one exists there, and otherwise the
 * bare name. A symlink counts only when what it names exists. A missing executable path also gives
 * the bare name.
 */
#include "my/executable.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Executable, PathIsThisProgram) {
    const auto executable = my::executable_path();
    ASSERT_TRUE(executable);
    EXPECT_EQ(executable->filename(), "my_executable_test");
}

TEST(Executable, AFileBesideTheExecutableWinsOverTheWorkingDirectory) {
    const varnel_testing::TempDir dir("executable_test_");
    dir.write("bin/app.config", "");
    dir.write("elsewhere/gone.config", "");
    fs::create_directories(dir.path() / "other");
    // The link's target exists, so the second case finds "other/app.config" beside its program.
    fs::create_symlink(dir.path() / "elsewhere/gone.config", dir.path() / "other/app.config");
    fs::create_directories(dir.path() / "dangling");
    // The target of this link was never made, so the third case falls back to the bare name, just
    // as a folder with no config at all does.
    fs::create_symlink(dir.path() / "missing.config", dir.path() / "dangling/app.config");
    struct Case {
        std::optional<fs::path> executable;
        fs::path found;
    };
    const Case cases[] = {
        {dir.path() / "bin/program", dir.path() / "bin/app.config"},
        {dir.path() / "other/program", dir.path() / "other/app.config"},
        {dir.path() / "dangling/program", "app.config"},
        {dir.path() / "program", "app.config"},
        {std::nullopt, "app.config"},
    };
    for (const Case& c : cases) {
        // The executable path, or "(unknown)" for the nullopt case, tells which case failed.
        EXPECT_EQ(my::beside_executable(c.executable, "app.config"), c.found)
            << c.executable.value_or("(unknown)");
    }
}

}  // namespace
