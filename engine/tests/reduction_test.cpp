#include "../src/reduction.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "../src/laplacian.hpp"

namespace engine {
namespace {

// Net inflows of flows that are exact differences of `potentials`.
std::vector<long double> consistent_inflow(const std::vector<LocalArc>& arcs,
                                           const std::vector<double>& potentials) {
    std::vector<long double> inflow(potentials.size(), 0.0L);
    for (const LocalArc& arc : arcs) {
        const double flow = potentials[arc.head] - potentials[arc.tail];
        inflow[arc.head] += flow;
        inflow[arc.tail] -= flow;
    }
    return inflow;
}

// The four nodes 0..3 joined by all six arcs: a core nothing eliminates.
std::vector<LocalArc> complete_four() {
    return {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}};
}

std::vector<LocalArc> with(std::vector<LocalArc> arcs, const std::vector<LocalArc>& more) {
    arcs.insert(arcs.end(), more.begin(), more.end());
    return arcs;
}

// The eliminations keep the solution: the core's right-hand side is met by the chosen
// potentials of the core's nodes, and back-substitution from them gives every eliminated
// node its chosen potential (up to the one constant of a core of a single node, whichever
// node that is).
TEST(Reduction, EliminatedNodesAreFilledInFromTheCore) {
    struct Case {
        const char* name;
        std::vector<LocalArc> arcs;
        std::vector<double> potentials;
        std::vector<std::uint32_t> core;
    } cases[] = {
        {"hanging tree",
         with(complete_four(), {{4, 0, 0}, {5, 4, 0}, {6, 4, 0}}),
         {0, 3, -2, 7, 11, -5, 1.5},
         {0, 1, 2, 3}},
        // The chain 0–4–5–1 becomes one arc of conductance 1/3 beside the arc 0–1.
        {"chain between core nodes",
         with(complete_four(), {{4, 0, 0}, {5, 4, 0}, {1, 5, 0}}),
         {0, 3, -2, 7, 11, -5},
         {0, 1, 2, 3}},
        // Contracting 4 makes 0–1 parallel arcs, merged; then nothing is left to eliminate.
        {"chain made parallel",
         with(complete_four(), {{4, 0, 0}, {1, 4, 0}, {1, 0, 0}}),
         {1, 2, 4, 8, 16},
         {0, 1, 2, 3}},
        {"path", {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}}, {5, -1, 2, 2, 9}, {0}},
        {"cycle", {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {0, 3, 0}}, {1, 4, 9, 16}, {0}},
    };
    for (const Case& c : cases) {
        const WeightedGraph graph = merge_arcs(c.potentials.size(), c.arcs);
        ASSERT_TRUE(Reduction::worthwhile(graph)) << c.name;
        const Reduction reduction(graph);
        const WeightedGraph& core = reduction.core();
        ASSERT_EQ(core.size(), c.core.size()) << c.name;

        std::vector<double> passed;
        const Eigen::VectorXd rhs =
            reduction.core_right_side(consistent_inflow(c.arcs, c.potentials), passed);
        Eigen::VectorXd chosen(static_cast<Eigen::Index>(c.core.size()));
        for (std::size_t k = 0; k < c.core.size(); ++k) chosen[k] = c.potentials[c.core[k]];
        for (std::size_t k = 0; k < core.size(); ++k) {
            double flow_in = 0.0;
            for (std::uint32_t p = core.begin[k]; p < core.begin[k + 1]; ++p) {
                flow_in += core.conductance[p] * (chosen[k] - chosen[core.neighbour[p]]);
            }
            EXPECT_NEAR(flow_in, rhs[static_cast<Eigen::Index>(k)], 1e-12) << c.name << " " << k;
        }
        const std::vector<DoubleDouble> all = reduction.expand(chosen, passed);
        const double offset = all[0].hi - c.potentials[0];
        if (c.core.size() > 1) {
            EXPECT_EQ(offset, 0.0) << c.name;
        }
        for (std::size_t v = 0; v < c.potentials.size(); ++v) {
            EXPECT_NEAR(all[v].hi - offset, c.potentials[v], 1e-12) << c.name << " node " << v;
        }
    }
}

// Worth it where at least 2% of the nodes have one or two neighbours.
TEST(Reduction, IsWorthwhileOnlyWhereEnoughNodesHaveAtMostTwoNeighbours) {
    EXPECT_FALSE(Reduction::worthwhile(merge_arcs(4, complete_four())));
    EXPECT_TRUE(Reduction::worthwhile(merge_arcs(5, with(complete_four(), {{4, 0, 0}}))));
    // A complete graph of 60 nodes with one hanging node: 1 of 61 is too few.
    std::vector<LocalArc> arcs;
    for (std::uint32_t a = 1; a < 60; ++a) {
        for (std::uint32_t b = 0; b < a; ++b) arcs.push_back({a, b, 0});
    }
    arcs.push_back({60, 0, 0});
    EXPECT_FALSE(Reduction::worthwhile(merge_arcs(61, arcs)));
    // Two hanging nodes of 62 are enough.
    arcs.push_back({61, 0, 0});
    EXPECT_TRUE(Reduction::worthwhile(merge_arcs(62, arcs)));
}

}  // namespace
}  // namespace engine
