/*
 * Turns a graph's arcs and renumbers their ends into local positions, laying each component's arcs
 * end to end in one array with begin_ marking where each run starts. gather chooses between two
 * paths. With at most one component, global positions serve as local ones and number_arcs writes
 * them in parallel through an identity index. With several, one sequential counting pass buckets
 * the arcs by component. Either path fails on the first arc, in graph order, that has an end
 * without a place.
 */
#include "component_arcs.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/messages.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

// Why a turned arc of component `number` cannot be numbered in it, if it cannot.
std::optional<std::string_view> outside_end(const Arc& arc, std::size_t number,
                                            const UnfilledVector<std::uint32_t>& component_of) {
    // Both ends are bounded by n, so a position past the graph's nodes fails instead of indexing
    // component_of.
    const std::size_t n = component_of.size();
    if (arc.head >= n || component_of[arc.head] != number) return kNoHeadColumn;
    if (arc.tail >= n || component_of[arc.tail] != number) return kNoTailColumn;
    return std::nullopt;
}

// Why a turned arc cannot be put in a local numbering, if it cannot.
std::optional<std::string_view> missing_end(const LocalIndex& columns, const Arc& arc) {
    if (!columns.find(arc.head)) return kNoHeadColumn;
    if (!columns.find(arc.tail)) return kNoTailColumn;
    return std::nullopt;
}

}  // namespace

tl::expected<void, std::string> number_arcs(const LocalIndex& columns, std::span<const Arc> arcs,
                                            std::span<LocalArc> local) {
    // Set by any job that meets an end without a place. That job leaves its arc's slot in `local`
    // unwritten.
    std::atomic<bool> missing{false};
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), 2 * arcs.size(), [&](std::ptrdiff_t a) {
        const auto k = static_cast<std::size_t>(a);
        const Arc arc = turned(arcs[k]);
        const auto head = columns.find(arc.head);
        const auto tail = columns.find(arc.tail);
        if (!head || !tail) {
            missing.store(true, std::memory_order_relaxed);
            return;
        }
        local[k] = LocalArc{*head, *tail, arc.flow};
    });
    // Threads may meet missing ends in any order: the message is the first arc's.
    if (missing.load()) {
        for (const Arc& arc : arcs) {
            if (const auto why = missing_end(columns, turned(arc))) {
                return tl::unexpected(std::string(*why));
            }
        }
    }
    return {};
}

tl::expected<ComponentArcs, std::string> ComponentArcs::gather(const Graph& graph, ArcIdxs idxs) {
    ComponentArcs gathered;
    gathered.arcs_.resize(graph.arcs.size());
    // idxs_ stays empty when indices are dropped. gather_whole, gather_each and idxs_of all test
    // that emptiness to tell the two modes apart.
    if (idxs == ArcIdxs::kept) gathered.idxs_.resize(graph.arcs.size());
    auto done =
        graph.components.size() <= 1 ? gathered.gather_whole(graph) : gathered.gather_each(graph);
    if (!done) return tl::unexpected(std::move(done.error()));
    return gathered;
}

tl::expected<void, std::string> ComponentArcs::gather_whole(const Graph& graph) {
    // One component holds every node, in order: each end keeps its position.
    begin_ = {0, graph.arcs.size()};
    if (!idxs_.empty()) {
        parallel_for(static_cast<std::ptrdiff_t>(graph.arcs.size()), graph.arcs.size(),
                     [&](std::ptrdiff_t a) {
                         const auto k = static_cast<std::size_t>(a);
                         idxs_[k] = graph.arcs[k].idx;
                     });
    }
    // An empty graph also takes this path, and begin_ then gives a single empty run.
    return number_arcs(LocalIndex::identity(graph.nodes.size()), graph.arcs, arcs_);
}

tl::expected<void, std::string> ComponentArcs::gather_each(const Graph& graph) {
    const std::size_t n = graph.nodes.size();
    const std::vector<Component>& components = graph.components;
    // These map each global node position to its component's number and to its index in that
    // component's ascending list, which is the local number an arc end gets.
    UnfilledVector<std::uint32_t> component_of(n);
    UnfilledVector<std::uint32_t> place(n);
    for (std::size_t c = 0; c < components.size(); ++c) {
        for (std::size_t k = 0; k < components[c].size(); ++k) {
            component_of[components[c][k]] = static_cast<std::uint32_t>(c);
            place[components[c][k]] = static_cast<std::uint32_t>(k);
        }
    }
    // Each component's arcs counted, then each arc written where the next of its component
    // goes.
    begin_.assign(components.size() + 1, 0);
    for (const Arc& arc : graph.arcs) {
        // Only the head is checked here, because it alone picks the bucket. Both turned ends are
        // checked later by outside_end.
        if (arc.head >= n) return tl::unexpected(std::string(kNoHeadColumn));
        ++begin_[component_of[arc.head] + 1];
    }
    // Prefix sums: arc counts 2, 0, 3 make begin_ 0, 2, 2, 5, and next starts at 0, 2, 2.
    for (std::size_t c = 0; c < components.size(); ++c) begin_[c + 1] += begin_[c];
    std::vector<std::size_t> next(begin_.begin(), begin_.end() - 1);
    for (const Arc& read : graph.arcs) {
        // The bucket comes from the head as read, before turning. An arc with negative flow
        // therefore stays with its read head's component, and its turned head must lie there too.
        const std::size_t c = component_of[read.head];
        const Arc arc = turned(read);
        if (const auto why = outside_end(arc, c, component_of)) {
            return tl::unexpected(std::string(*why));
        }
        if (!idxs_.empty()) idxs_[next[c]] = arc.idx;
        arcs_[next[c]++] = LocalArc{place[arc.head], place[arc.tail], arc.flow};
    }
    return {};
}

}  // namespace engine
