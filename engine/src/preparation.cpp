/*
 * Readies a graph's arcs for the solver in a fixed order: an optional base-b logarithm of every
 * flow, then turning each arc so its head index is not below its tail, then optional merging of
 * arcs that share a (head, tail) pair by sum or average, then optional scaling so the largest
 * magnitude equals a given norm. The per-arc passes run on several threads through change_each,
 * since each touches only its own arc; merging runs on one thread so its output order is
 * reproducible.
 */
#include "engine/preparation.hpp"

#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "parallel.hpp"

namespace engine {

namespace {

// change(arc) on every arc, on several threads for a long list: each arc is changed on its own.
template <typename Change>
void change_each(std::span<Arc> arcs, Change change) {
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), arcs.size(),
                 [&](std::ptrdiff_t a) { change(arcs[static_cast<std::size_t>(a)]); });
}

void take_logarithm(Graph& graph, double base) {
    // log_b(x) = ln x / ln b, with one division per arc; e.g. base 10 turns flow 100 into 2.
    const double denominator = std::log(base);
    change_each(graph.arcs,
                [denominator](Arc& arc) { arc.flow = std::log(arc.flow) / denominator; });
}

void orient(Graph& graph) {
    change_each(graph.arcs, [](Arc& arc) {
        // Reversing an arc and negating its flow describe the same transfer, so afterwards a→b and
        // b→a fall into one group when merged.
        if (arc.head < arc.tail) {
            std::swap(arc.head, arc.tail);
            arc.flow = -arc.flow;
        }
    });
}

struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& pair) const {
        // The first index is multiplied before the XOR, so (a, b) and (b, a) usually hash apart.
        return std::hash<std::size_t>{}(pair.first * 0x9E3779B97F4A7C15ULL ^ pair.second);
    }
};

// One arc per (head, tail) pair, in order of the pair's first appearance, so the merged arc
// list and its numbering are the same on every run.
void merge_parallel_arcs(Graph& graph, bool average) {
    struct Group {
        std::size_t head;
        std::size_t tail;
        double sum = -0.0;
        std::size_t count = 0;
    };
    std::vector<Group> groups;
    std::unordered_map<std::pair<std::size_t, std::size_t>, std::size_t, PairHash> group_of;
    group_of.reserve(graph.arcs.size());
    for (const Arc& arc : graph.arcs) {
        auto [it, inserted] = group_of.try_emplace({arc.head, arc.tail}, groups.size());
        if (inserted) groups.push_back(Group{arc.head, arc.tail});
        Group& group = groups[it->second];
        group.sum += arc.flow;
        ++group.count;
    }
    std::vector<Arc> merged;
    merged.reserve(groups.size());
    for (const Group& group : groups) {
        const double value = average ? group.sum / static_cast<double>(group.count) : group.sum;
        Arc arc{merged.size(), group.head, group.tail, value};
        // A negative total is turned round: e.g. flows 2 and −5 on (3, 1) sum to −3 and become arc
        // (1, 3) with flow 3, or 1.5 when averaged.
        if (group.sum < 0) {
            std::swap(arc.head, arc.tail);
            arc.flow = -value;
        }
        merged.push_back(arc);
    }
    graph.arcs = std::move(merged);
}

}  // namespace

void aggregate_arcs(Graph& graph, my::Aggregation aggregation) {
    orient(graph);
    switch (aggregation) {
        case my::Aggregation::None:
            break;
        case my::Aggregation::Sum:
            merge_parallel_arcs(graph, false);
            break;
        case my::Aggregation::Average:
            merge_parallel_arcs(graph, true);
            break;
    }
}

std::optional<double> normalize_by_arcs_norm(Graph& graph, double norm) {
    return normalize_by_arcs_norm(std::span<Arc>(graph.arcs), norm);
}

std::optional<double> normalize_by_arcs_norm(std::span<Arc> arcs, double norm) {
    if (arcs.empty()) return std::nullopt;
    double largest = std::nan("");
    for (const Arc& arc : arcs) {
        const double magnitude = std::fabs(arc.flow);
        if (std::isnan(magnitude)) continue;
        if (std::isnan(largest) || magnitude > largest) largest = magnitude;
    }
    // All flows are zero, so there is nothing to scale and 0 is returned before norm / 0 is taken.
    // Otherwise, e.g. largest 4 and norm 1 give factor 0.25.
    if (largest == 0.0) return 0.0;
    const double factor = norm / largest;
    change_each(arcs, [factor](Arc& arc) { arc.flow *= factor; });
    return factor;
}

void prepare_graph_for_solver(Graph& graph, const GraphCosmetics& cosmetics) {
    // The logarithm comes before merging, so sums and averages are of logged flows. Scaling comes
    // last, so the largest merged flow meets the norm.
    if (cosmetics.log_input && !graph.arcs.empty()) take_logarithm(graph, cosmetics.base);
    aggregate_arcs(graph, cosmetics.aggregation);
    if (cosmetics.arcs_norm) normalize_by_arcs_norm(graph, *cosmetics.arcs_norm);
}

}  // namespace engine
