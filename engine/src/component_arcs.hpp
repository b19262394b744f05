// Every component's arcs as its solve takes them, gathered in one pass over the graph's arcs:
// a graph of many small components costs what its arcs cost, with no sub-graph per component.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "engine/graph.hpp"
#include "engine/solver.hpp"
#include "local_index.hpp"
#include "unfilled_vector.hpp"

namespace engine {

// The arc as it is solved: turned round when its flow is negative.
inline Arc turned(Arc arc) {
    if (arc.flow < 0) {
        std::swap(arc.head, arc.tail);
        arc.flow = -arc.flow;
    }
    return arc;
}

// Writes the arcs, turned as they are solved and put in local numbering by `columns`, into
// `local` (a place for each arc), on several threads for many arcs; fails with "Getting comp
// head idx" or "Getting comp tail idx" for the first arc with an end that has no local place.
tl::expected<void, std::string> number_arcs(const LocalIndex& columns, std::span<const Arc> arcs,
                                            std::span<LocalArc> local);

// The arcs of each component (components must be set), turned as they are solved and with
// each end numbered by its place in its component's ascending node list, in graph order
// within a component. An arc lies in the component of its head as read.
class ComponentArcs {
  public:
    // Whether each arc's index is kept beside it: a spanning tree names its arcs by them.
    enum class ArcIdxs { dropped, kept };

    // Fails with "Getting comp head idx" or "Getting comp tail idx" when an end of the first
    // such arc, once turned, lies outside its component.
    static tl::expected<ComponentArcs, std::string> gather(const Graph& graph, ArcIdxs idxs);

    std::span<const LocalArc> of(std::size_t number) const {
        return {arcs_.data() + begin_[number], arcs_.data() + begin_[number + 1]};
    }
    // The indices of the arcs of(number), same order; empty unless kept.
    std::span<const std::size_t> idxs_of(std::size_t number) const {
        if (idxs_.empty()) return {};
        return {idxs_.data() + begin_[number], idxs_.data() + begin_[number + 1]};
    }

  private:
    // The arcs of a graph of one component, or of several.
    tl::expected<void, std::string> gather_whole(const Graph& graph);
    tl::expected<void, std::string> gather_each(const Graph& graph);

    // Component c's arcs are arcs_[begin_[c]] .. arcs_[begin_[c + 1]].
    std::vector<std::size_t> begin_;
    UnfilledVector<LocalArc> arcs_;
    UnfilledVector<std::size_t> idxs_;
};

}  // namespace engine
