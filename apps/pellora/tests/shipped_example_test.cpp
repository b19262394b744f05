// The example set shipped in examples/ (rovude.config, its names file and the stand-in
// rovude script) works as the README tells a new user to use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "my/process.hpp"
#include "pellora/config.hpp"
#include "pellora/entries.hpp"
#include "pellora/solver.hpp"
#include "pellora/startup.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace pellora {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCities{"Paris", "Rome", "Vienna", "Prague", "Lisbon"};

TEST(ShippedExample, StartsFromTheExamplesFolder) {
    const varnel_testing::WorkingDirectory in_examples(EXAMPLES_DIR);
    const auto startup = start_up(std::nullopt);
    ASSERT_TRUE(startup) << startup.error();
    EXPECT_EQ(startup->names, kCities);
    EXPECT_EQ(startup->paths.input_file, "data/picks.cho");
    EXPECT_EQ(startup->base_dir, fs::path());
}

TEST(ShippedExample, StandInSolverSummarisesTheEntriesPelloraWrites) {
    const varnel_testing::TempDir dir("pellora_example_");
    // Rome:Vienna:Lisbon = 2:1:1 and Paris:Prague:Lisbon = 1000:0:0; a name's mean share is
    // its weight over the pick's total, averaged over the picks it is in.
    const std::vector<SavedEntry> picks{{1, 2, 4, 2, 1, 1}, {0, 3, 4, 1000, 0, 0}};
    const auto entries = dir.write("picks.cho", entries_file_text(kCities, picks));
    const auto config = fs::path(EXAMPLES_DIR) / "rovude.config";

    const auto ran = my::run_captured((fs::path(EXAMPLES_DIR) / "rovude").string(),
                                      solver_arguments(config, entries, false, true));
    ASSERT_TRUE(ran) << ran.error().message();
    EXPECT_TRUE(ran->status.success()) << ran->err;
    EXPECT_EQ(ran->err, "");
    EXPECT_EQ(ran->out, "rovude stand-in: --draw-graph asked, nothing is drawn\n"
                        "config:  " + config.string() + "\n"
                        "entries: " + entries + "\n"
                        "5 names, 2 picks\n"
                        "mean share  picks  name\n"
                        "    1.0000      1  Paris\n"
                        "    0.5000      1  Rome\n"
                        "    0.2500      1  Vienna\n"
                        "    0.1250      2  Lisbon\n"
                        "    0.0000      1  Prague\n");
}

}  // namespace
}  // namespace pellora
