#include "engine/potentials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/messages.hpp"
#include "engine/report.hpp"
#include "engine_testing/exact_potentials.hpp"
#include "engine_testing/graph_builders.hpp"
#include "engine_testing/graph_families.hpp"
#include "my/output.hpp"
#include "report_graphs.hpp"
#include "stretch_potential.hpp"

namespace engine {
namespace {

using testing::make_graph;

TEST(StretchPotential, MapsOntoRange) {
    Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    report_graphs::solve(graph);
    GraphCosmeticsArgs options;
    options.xrange = Range{0.0, 10.0};
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[0], options), 0.0, 1e-12);
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[1], options), 5.0, 1e-12);
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[2], options), 10.0, 1e-12);
    EXPECT_EQ(stretch_potential(graph, graph.nodes[2], GraphCosmeticsArgs{}),
              graph.nodes[2].potential);
}

// Potentials stretched far: onto (0, 10^9) a spread of 20 is magnified 5·10^7 times, and
// every stretched value must still be printed exactly. With chosen potentials N·2^-s the
// stretched value (N − N_min)·x2 / (N_max − N_min) is a rational computed in integers.
TEST(StretchPotential, StretchedValuesArePrintedExactly) {
    struct Case {
        std::uint32_t nodes;
        double scale;
        std::int64_t x2;
    };
    for (const Case& test : {Case{5'000, 10.0, 100'000'000}, Case{5'000, 10.0, 1'000'000'000},
                             Case{20'000, 200'000.0, 1'000'000'000}}) {
        SCOPED_TRACE(::testing::Message()
                     << test.nodes << " nodes of ±" << test.scale << " onto 0.." << test.x2);
        std::mt19937_64 random(23);
        families::Shape shape = families::well_mixed(test.nodes, random);
        const families::ExactPotentials exact =
            families::exact_potentials(shape.n, test.scale, random);
        families::exact_flows(shape, exact);
        std::vector<std::string> names;
        std::vector<testing::ArcSpec> arcs;
        for (std::uint32_t v = 0; v < shape.n; ++v) names.push_back(std::to_string(v));
        for (const LocalArc& arc : shape.arcs) arcs.push_back({arc.tail, arc.head, arc.flow});
        Graph graph = make_graph(names, arcs);
        const Range range{0.0, static_cast<double>(test.x2)};
        GraphCosmetics cosmetics;
        cosmetics.xrange = range;
        set_connected_components(graph);
        ASSERT_TRUE(solve_by_components(graph, cosmetics));
        const PotentialStretch stretch(graph, range);

        const auto [lowest, highest] =
            std::minmax_element(exact.numerator.begin(), exact.numerator.end());
        const families::Int128 spread = *highest - *lowest;
        std::size_t wrong = 0;
        for (std::uint32_t v = 0; v < shape.n; ++v) {
            const families::Scaled truth{
                (exact.numerator[v] - *lowest) * families::Int128{test.x2} * 10'000, spread};
            wrong +=
                !families::printed_exactly(families::printed_units(stretch(graph.nodes[v])), truth);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Stretched values a double cannot hold to 4 decimals are refused, and the reason says the
// stretch caused it: potentials −4/3, −1/3 and 5/3 onto (0, 10^13) put the middle node at
// 10^13/3, where doubles lie 2^-11 apart. Onto (0, 10^12) they lie 2^-14 apart, and the
// nearest double of 10^12/3 prints its 4 decimals right.
TEST(StretchPotential, ValuesADoubleCannotHoldAreRefusedForTheStretch) {
    const auto solve_onto = [](double x2) {
        Graph graph = make_graph({"A", "B", "C"}, {{0, 1, 1.0}, {1, 2, 2.0}});
        GraphCosmetics cosmetics;
        cosmetics.xrange = Range{0.0, x2};
        set_connected_components(graph);
        return solve_by_components(graph, cosmetics);
    };
    EXPECT_TRUE(solve_onto(1e12));
    EXPECT_EQ(solve_onto(1e13).error(),
              "Comp_1 of 'P': no solve method reached the precision of the printed potentials: "
              "the x range stretches the potentials beyond what a double holds to 4 decimals");
}

// Whole-number ends X in [2^43, 2^46), where the doubles lie 2^-9 to 2^-7 apart. Two nodes
// (potentials −1, 1) are stretched onto 0 and X; a path of potentials −1, 0, 1 puts its middle
// node at X/2, a double; one of potentials −4/3, −1/3, 5/3 puts it at X/3, a double only when
// 3 divides X (elsewhere a third of a unit from every double, far beyond the printed
// decimals), and is then refused. Whatever is printed is the exact decimal value. Below the
// edge where the bound on the stretch's own arithmetic (about 13·X·2^-63 here) uses up the
// half unit of the last decimal, 3.5·10^13, every value that is a double is printed; above it
// the stretch may be refused. The weights are base^potential over their sum: 4/13 and 9/13;
// 4/19, 6/19 and 9/19; 8/47, 12/47 and 27/47.
TEST(StretchPotential, WholeNumberEndsPrintTheirExactDecimals) {
    struct Path {
        std::vector<double> flows;
        std::vector<std::string> weights;
        std::int64_t divisor;
    };
    const Path paths[] = {
        {{2.0}, {"0.3077", "0.6923"}, 1},
        {{1.0, 1.0}, {"0.2105", "0.3158", "0.4737"}, 2},
        {{1.0, 2.0}, {"0.1702", "0.2553", "0.5745"}, 3},
    };
    const auto decimal = [](std::int64_t units, std::int64_t divisor) {
        const std::int64_t whole = units / divisor;
        return std::to_string(whole) + (units % divisor == 0 ? ".0000" : ".5000");
    };
    constexpr std::int64_t kEdge = 35'000'000'000'000;
    std::mt19937_64 random(43);
    std::size_t printed = 0, refused = 0, refused_above_edge = 0;
    for (int exponent = 43; exponent < 46; ++exponent) {
        std::uniform_int_distribution<std::int64_t> end(std::int64_t{1} << exponent,
                                                        (std::int64_t{2} << exponent) - 1);
        for (int k = 0; k < 40; ++k) {
            const std::int64_t x2 = end(random);
            for (const Path& path : paths) {
                SCOPED_TRACE(::testing::Message()
                             << "0," << x2 << " over " << path.flows.size() << " arcs");
                const std::vector<std::string> names = {"A", "B", "C"};
                std::vector<testing::ArcSpec> arcs;
                for (std::size_t a = 0; a < path.flows.size(); ++a)
                    arcs.push_back({a, a + 1, path.flows[a]});
                Graph graph = make_graph(
                    std::vector<std::string>(names.begin(), names.begin() + path.flows.size() + 1),
                    arcs);
                GraphCosmetics cosmetics;
                cosmetics.xrange = Range{0.0, static_cast<double>(x2)};
                set_connected_components(graph);
                auto solved = solve_by_components(graph, cosmetics);
                const bool doubles = path.divisor != 3 || x2 % 3 == 0;
                if (!solved) {
                    EXPECT_TRUE(!doubles || x2 > kEdge);
                    EXPECT_EQ(solved.error(), fmt::format("Comp_1 of 'P': {}: {}", kNoSolveMethod,
                                                          kStretchBeyondDoubles));
                    ++(doubles ? refused_above_edge : refused);
                    continue;
                }
                ASSERT_TRUE(doubles);
                ++printed;
                const std::string middle =
                    path.divisor == 3 ? std::to_string(x2 / 3) + ".0000" : decimal(x2, 2);
                std::vector<std::string> values = {"0.0000", middle, decimal(x2, 1)};
                if (path.flows.size() == 1) values.erase(values.begin() + 1);
                std::string expected =
                    "\n  -----------------------------------\n  Project: P\n"
                    "  -----------------------------------\n"
                    "    idx     node  potential   weights\n"
                    "    ---   ------  ---------   -------\n";
                for (std::size_t v = 0; v < values.size(); ++v)
                    expected += fmt::format("     {:>2} {:>8}   {:>8}  {:>8}\n", v + 1, names[v],
                                            values[v], path.weights[v]);
                expected += "    inc. 0 (deg)\n";
                GraphCosmeticsArgs options;
                options.xrange = cosmetics.xrange;
                my::VecSink sink;
                ASSERT_TRUE(display_results(graph, options, sink));
                std::string report;
                for (const std::string& line : sink.lines) report += line + "\n";
                EXPECT_EQ(report, expected);
            }
        }
    }
    EXPECT_GT(printed, 150u);
    EXPECT_GT(refused, 50u);
    EXPECT_GT(refused_above_edge, 0u);
}

TEST(StretchPotential, IsolatedNodesCountAndEqualPotentialsGiveNotANumber) {
    Graph graph = make_graph({"A", "B", "C", "D"}, {{0, 1, 1.0}, {1, 2, 1.0}, {0, 2, 3.0}});
    report_graphs::solve(graph);
    GraphCosmeticsArgs options;
    options.xrange = Range{0.0, 10.0};
    EXPECT_NEAR(stretch_potential(graph, graph.nodes[1], options), 5.0, 1e-12);
    Graph flat = make_graph({"A", "B"}, {});
    EXPECT_TRUE(std::isnan(stretch_potential(flat, flat.nodes[0], options)));
}

}  // namespace
}  // namespace engine
