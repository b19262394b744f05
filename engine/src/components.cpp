#include "engine/components.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

#include "parallel.hpp"
#include "unfilled_vector.hpp"

namespace engine {

namespace {

// Disjoint sets over node positions that several threads may unite at once. A root is only
// ever linked under a lower root, so every set's root is its lowest position, whichever
// thread links first: the sets and their roots do not depend on the thread count.
class ConcurrentSets {
  public:
    explicit ConcurrentSets(std::size_t n) : parent_(n) {
        parallel_for(static_cast<std::ptrdiff_t>(n), n, [&](std::ptrdiff_t v) {
            parent_[static_cast<std::size_t>(v)] = static_cast<std::size_t>(v);
        });
    }
    // The root of v's set, halving the path on the way: each parent is replaced by its own
    // parent, which is still an ancestor whatever other threads have linked meanwhile.
    std::size_t find(std::size_t v) {
        for (;;) {
            const std::size_t p = load(v);
            if (p == v) return v;
            const std::size_t grandparent = load(p);
            if (grandparent != p) store(v, grandparent);
            v = grandparent;
        }
    }
    void unite(std::size_t a, std::size_t b) {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b) return;
            if (a > b) std::swap(a, b);
            // b may have been linked since it was found: then look again.
            std::size_t expected = b;
            if (std::atomic_ref<std::size_t>(parent_[b])
                    .compare_exchange_strong(expected, a, std::memory_order_relaxed)) {
                return;
            }
        }
    }

    // Asks for the parent of v before it is needed.
    void prefetch(std::size_t v) const { __builtin_prefetch(&parent_[v]); }

  private:
    std::size_t load(std::size_t v) {
        return std::atomic_ref<std::size_t>(parent_[v]).load(std::memory_order_relaxed);
    }
    void store(std::size_t v, std::size_t p) {
        std::atomic_ref<std::size_t>(parent_[v]).store(p, std::memory_order_relaxed);
    }

    UnfilledVector<std::size_t> parent_;
};

}  // namespace

void set_connected_components(Graph& graph) {
    // Components are numbered in the order of their lowest node position and list their nodes
    // in ascending position: the same components, in the same order, as a breadth-first
    // search started from each unvisited node in turn.
    const std::size_t n = graph.nodes.size();
    ConcurrentSets sets(n);
    const std::vector<Arc>& arcs = graph.arcs;
    // The parents of the ends of an arc some places ahead are fetched while this one is
    // united, so that their cache misses overlap.
    constexpr std::size_t kAhead = 16;
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), arcs.size(), [&](std::ptrdiff_t a) {
        const auto k = static_cast<std::size_t>(a);
        if (k + kAhead < arcs.size()) {
            sets.prefetch(arcs[k + kAhead].head);
            sets.prefetch(arcs[k + kAhead].tail);
        }
        sets.unite(arcs[k].head, arcs[k].tail);
    });

    // A set's root is its lowest position, so it is met first and numbered before any other
    // node of its set.
    UnfilledVector<std::size_t> component_of(n);
    std::vector<std::size_t> sizes;
    for (std::size_t v = 0; v < n; ++v) {
        const std::size_t root = sets.find(v);
        if (root == v) {
            component_of[v] = sizes.size();
            sizes.push_back(0);
        } else {
            component_of[v] = component_of[root];
        }
        ++sizes[component_of[v]];
    }
    std::vector<Component> components(sizes.size());
    std::vector<std::size_t> active;
    if (sizes.size() == 1) {
        // One component holds every node in order, and every node is active unless it is
        // the only one.
        Component& all = components.front();
        all.resize(n);
        std::iota(all.begin(), all.end(), std::size_t{0});
        if (n >= 2) {
            active.resize(n);
            // A node's record is read for its idx alone: about two entries of a plain pass.
            parallel_for(static_cast<std::ptrdiff_t>(n), 2 * n, [&](std::ptrdiff_t v) {
                const auto k = static_cast<std::size_t>(v);
                active[k] = graph.nodes[k].idx;
            });
        }
    } else {
        for (std::size_t c = 0; c < sizes.size(); ++c) components[c].reserve(sizes[c]);
        for (std::size_t v = 0; v < n; ++v) {
            components[component_of[v]].push_back(v);
            if (sizes[component_of[v]] >= 2) active.push_back(graph.nodes[v].idx);
        }
    }
    graph.components = std::move(components);
    graph.active = std::move(active);
}

std::vector<ComponentGraph> restrict_to_components(const Graph& graph) {
    constexpr std::size_t kSkipped = SIZE_MAX;
    const std::vector<Component>& components = graph.components;
    std::vector<ComponentGraph> subs;
    subs.reserve(static_cast<std::size_t>(std::count_if(
        components.begin(), components.end(), [](const Component& c) { return c.size() >= 2; })));
    // The sub-graph each node's arcs go to, looked up once per arc.
    std::vector<std::size_t> slot_of(graph.nodes.size(), kSkipped);
    for (std::size_t c = 0; c < components.size(); ++c) {
        if (components[c].size() < 2) continue;
        const std::size_t slot = subs.size();
        ComponentGraph& sub = subs.emplace_back(ComponentGraph{c, Graph{}});
        sub.graph.name = graph.name;
        sub.graph.nodes.reserve(components[c].size());
        for (std::size_t v : components[c]) {
            sub.graph.nodes.push_back(graph.nodes[v]);
            slot_of[v] = slot;
        }
    }
    if (subs.size() == 1 && subs.front().graph.nodes.size() == graph.nodes.size()) {
        // A component of every node holds every arc: copied whole, without finding each
        // arc's component.
        subs.front().graph.arcs = graph.arcs;
        return subs;
    }
    std::vector<std::size_t> arc_counts(subs.size(), 0);
    for (const Arc& arc : graph.arcs) {
        if (const std::size_t slot = slot_of[arc.head]; slot != kSkipped) ++arc_counts[slot];
    }
    // Each arc written where the next of its sub-graph goes, through a list of places small
    // enough to stay in the cache, instead of through the sub-graphs themselves.
    std::vector<Arc*> next(subs.size());
    for (std::size_t slot = 0; slot < subs.size(); ++slot) {
        std::vector<Arc>& arcs = subs[slot].graph.arcs;
        arcs.resize(arc_counts[slot]);
        next[slot] = arcs.data();
    }
    for (const Arc& arc : graph.arcs) {
        if (const std::size_t slot = slot_of[arc.head]; slot != kSkipped) *next[slot]++ = arc;
    }
    return subs;
}

std::vector<std::size_t> node_idx_to_component(const Graph& graph) {
    std::vector<std::size_t> component_of(graph.nodes.size(), 0);
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        for (std::size_t v : graph.components[c]) component_of[v] = c;
    }
    return component_of;
}

}  // namespace engine
