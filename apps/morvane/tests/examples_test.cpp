// The shipped example tables open in the window and run with the method each one shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "morvane/morvane.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// One shipped table run in one mode; `weighed` is the expected order of the weight list.
struct ExampleCase {
    std::string file;
    table::SolverMode mode;
    // The names the method weighs, in table order, the excluded ones left out.
    std::vector<std::string> weighed;
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
    *os << c.file << " mode " << static_cast<int>(c.mode);
}

class ExamplesTest : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExamplesTest, LoadsAndRuns) {
    const auto& c = GetParam();
    // A copy, so that saved results stay out of the sources.
    const varnel_testing::TempDir dir("morvane_examples_");
    Morvane state;
    // The mode is set before loading, as the window would have it.
    state.set_solver_mode(c.mode);
    // Saving is turned on so the run also writes its results, next to the copied table.
    state.save_markdown = true;
    // EXAMPLES_DIR comes from the build; copy_into returns the path of the copy inside `dir`.
    state.load_file(varnel_testing::copy_into(dir, fs::path(EXAMPLES_DIR) / "tables" / c.file));
    ASSERT_EQ(state.load_error, std::nullopt);

    state.run_analysis();

    ASSERT_EQ(state.run_error, std::nullopt);
    // BySubjects gives criteria weights; every other mode checked here gives subject weights.
    const auto& weights = c.mode == table::SolverMode::BySubjects
                              ? state.last_output->criteria_weights
                              : state.last_output->subjects_weights;
    std::vector<std::string> names;
    for (const auto& [name, weight] : weights) names.push_back(name);
    EXPECT_EQ(names, c.weighed);
}

// The names in table order, as each file lists them.
const std::vector<std::string> kLaptops{"aero", "blade", "core", "flux", "orbit"};
const std::vector<std::string> kCoffees{"arabica", "robusta", "liberica", "excelsa"};
const std::vector<std::string> kTeams{"lions", "tigers", "bears", "wolves"};

// Each table runs in the modes it is meant for, and only tournament.txt runs in self-duality.
INSTANTIATE_TEST_SUITE_P(
    Tables, ExamplesTest,
    testing::Values(ExampleCase{"laptops.txt", table::SolverMode::ByCriteria, kLaptops},
                    ExampleCase{"laptops.txt",
                                table::SolverMode::BySubjects,
                                {"speed", "battery", "screen", "price"}},
                    ExampleCase{"laptops.txt", table::SolverMode::Duality, kLaptops},
                    ExampleCase{"coffee.csv", table::SolverMode::ByCriteria, kCoffees},
                    ExampleCase{"coffee.csv",
                                table::SolverMode::BySubjects,
                                {"aroma", "body", "acidity", "sweetness"}},
                    ExampleCase{"tournament.txt", table::SolverMode::SelfDuality, kTeams}));

}  // namespace
}  // namespace morvane
