#include "../src/laplacian.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "../src/parallel.hpp"
#include "engine_testing/pinned_threads.hpp"

namespace engine {
namespace {

// Arcs between random nodes, some of them parallel or reversed, with flows of many magnitudes
// so that the order of the additions shows in the sums' last bits.
std::vector<LocalArc> random_arcs(std::uint32_t n, std::size_t m, std::mt19937_64& random) {
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::vector<LocalArc> arcs(m);
    for (LocalArc& arc : arcs) {
        arc.head = static_cast<std::uint32_t>(random() % n);
        do {
            arc.tail = static_cast<std::uint32_t>(random() % n);
        } while (arc.tail == arc.head);
        arc.flow = std::ldexp(mantissa(random), static_cast<int>(random() % 40) - 20);
    }
    return arcs;
}

// The merged graph against a count of every unordered pair of nodes, on one thread and on
// several, for a graph of many buckets of rows.
TEST(MergeArcs, CountsEachPairOfNeighboursWhicheverWayTheArcsPoint) {
    std::mt19937_64 random(7);
    const std::uint32_t n = 10'000;
    const std::vector<LocalArc> arcs = random_arcs(n, 60'000, random);
    std::vector<std::map<std::uint32_t, double>> expected(n);
    for (const LocalArc& arc : arcs) {
        expected[arc.head][arc.tail] += 1.0;
        expected[arc.tail][arc.head] += 1.0;
    }
    for (const int threads : {1, 4}) {
        const PinnedThreads pinned(threads);
        const WeightedGraph graph = merge_arcs(n, arcs);
        ASSERT_EQ(graph.size(), n);
        for (std::uint32_t v = 0; v < n; ++v) {
            std::map<std::uint32_t, double> row;
            for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
                if (p > graph.begin[v]) {
                    EXPECT_LT(graph.neighbour[p - 1], graph.neighbour[p]);
                }
                row[graph.neighbour[p]] = graph.conductance[p];
            }
            EXPECT_EQ(row, expected[v]) << v << " on " << threads << " threads";
        }
    }
}

// The inflows against each node's flows added one arc after another in the arcs' order, bit
// for bit, for more arcs than one round takes, on one thread and on several.
TEST(NetInflow, AddsEachNodesFlowsInTheArcsOrder) {
    std::mt19937_64 random(11);
    const std::uint32_t n = 5'000;
    const std::vector<LocalArc> arcs = random_arcs(n, (std::size_t{1} << 21) + 12'345, random);
    std::vector<DoubleDouble> value(n);
    std::vector<double> absolute(n, 0.0);
    std::vector<double> additions(n, 0.0);
    for (const LocalArc& arc : arcs) {
        value[arc.head] = value[arc.head] + arc.flow;
        value[arc.tail] = value[arc.tail] + -arc.flow;
        absolute[arc.head] += std::fabs(arc.flow);
        absolute[arc.tail] += std::fabs(arc.flow);
        additions[arc.head] += 1.0;
        additions[arc.tail] += 1.0;
    }
    for (const int threads : {1, 3}) {
        const PinnedThreads pinned(threads);
        const Inflow inflow = net_inflow(n, arcs);
        for (std::uint32_t v = 0; v < n; ++v) {
            EXPECT_EQ(inflow.value[v].hi, value[v].hi) << v;
            EXPECT_EQ(inflow.value[v].lo, value[v].lo) << v;
            EXPECT_EQ(inflow.rounding[v], absolute[v] * (std::ldexp(1.0, -100) * additions[v]))
                << v;
        }
    }
}

}  // namespace
}  // namespace engine
