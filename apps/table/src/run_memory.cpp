/*
 * Estimates, before any graph is built, how much memory the joins of a run will need, and refuses
 * the run when the machine reports too little. The table is read line by line: each included
 * entity's present cells give one arc per pair, and the arc counts follow the chosen method. The
 * byte sizes of the graph's arcs and the solver's arcs turn those counts into a resident need and
 * an address-space need. These are checked against whichever limits are known.
 */
#include "table/run_memory.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/graph.hpp"
#include "engine/solver.hpp"
#include "table/messages.hpp"

#include "side.hpp"

namespace table {

namespace {

constexpr std::uint64_t kGraphArcBytes = sizeof(engine::Arc);
// The joined graph's arc and the solver's copy of it, which stand together while the solver
// takes its copy.
constexpr std::uint64_t kJoinedArcBytes = kGraphArcBytes + sizeof(engine::LocalArc);

template <typename Side>
std::uint64_t graph_arcs(const Analysis& analysis,
                         std::optional<Values> (Analysis::*line)(std::string_view) const) {
    std::uint64_t arcs = 0;
    for (const auto& name : included_names<Side>(analysis.table, analysis.exclusions)) {
        const auto values = (analysis.*line)(name);
        if (!values) continue;
        const auto present = static_cast<std::uint64_t>(
            std::count_if(values->begin(), values->end(), [](const Value& v) { return v; }));
        // One arc per pair of present cells: a line with 4 present cells adds 4·3/2 = 6 arcs, and
        // a line with fewer than two adds none.
        if (present >= 2) arcs += present * (present - 1) / 2;
    }
    return arcs;
}

}  // namespace

RunSize run_size(const Analysis& analysis, const engine::TableArgs& args) {
    RunSize size;
    size.subjects = included_names<SubjectsSide>(analysis.table, analysis.exclusions).size();
    size.criteria = included_names<CriteriaSide>(analysis.table, analysis.exclusions).size();
    // The by-subjects method never builds criteria graphs and the by-criteria method never builds
    // subjects graphs. With neither flag set, both sides are counted.
    if (!args.by_subjects) {
        size.criteria_arcs = graph_arcs<CriteriaSide>(analysis, &Analysis::criterion_col);
    }
    if (!args.by_criteria) {
        size.subjects_arcs = graph_arcs<SubjectsSide>(analysis, &Analysis::subject_row);
    }
    return size;
}

MemoryNeed least_memory(const RunSize& size) {
    const std::uint64_t joined = std::max(size.criteria_arcs, size.subjects_arcs);
    // Both sides counted means an alternating method: both sides' graphs stay in the record while
    // one joined graph and its solver copy stand beside them. For example, 10 criteria arcs and 6
    // subjects arcs give 10 joined arcs plus 16 kept arcs.
    if (size.criteria_arcs > 0 && size.subjects_arcs > 0) {
        const std::uint64_t bytes =
            joined * kJoinedArcBytes + (size.criteria_arcs + size.subjects_arcs) * kGraphArcBytes;
        return {bytes, bytes};
    }
    // The sources are given up one by one as they are joined, after the joined list was
    // reserved whole: reserved, both lists stand together, resident only one of them.
    return {joined * kJoinedArcBytes,
            std::max(joined * 2 * kGraphArcBytes, joined * kJoinedArcBytes)};
}

std::string not_enough_memory(const RunSize& size) {
    return fmt::format(kNotEnoughMemory, size.criteria_arcs + size.subjects_arcs, size.subjects,
                       size.criteria);
}

tl::expected<void, std::string> check_memory(const RunSize& size, const my::MemoryRoom& room) {
    const MemoryNeed need = least_memory(size);
    // A limit that is unknown (an empty optional) never fails the check; either known limit being
    // exceeded does.
    const bool over = (room.system && need.resident > *room.system) ||
                      (room.address_space && need.address_space > *room.address_space);
    if (over) return tl::unexpected(not_enough_memory(size));
    return {};
}

}  // namespace table
