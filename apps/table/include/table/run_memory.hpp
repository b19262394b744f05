// The memory a table run's graphs take, counted from the table before any graph is built,
// and the message of a run that cannot have it.
//
// A comparison graph holds one arc (32 bytes) for every pair of values in its line, so a
// table of a few thousand columns or rows asks for gigabytes. A run whose graphs clearly
// cannot fit is refused before they are built; a run that runs out of memory all the same
// fails with the same message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "engine/table_arg_parser.hpp"
#include "my/memory.hpp"
#include "table/analysis.hpp"

namespace table {

// The graphs a run builds: the arcs of the criterion graphs and of the subject graphs (0 for
// a kind the method does not build), over the subjects and criteria that are not excluded.
struct RunSize {
    std::uint64_t subjects = 0;
    std::uint64_t criteria = 0;
    std::uint64_t criteria_arcs = 0;
    std::uint64_t subjects_arcs = 0;
};

// Counts the arcs of the graphs that set_default_output builds for `args`.
RunSize run_size(const Analysis& analysis, const engine::TableArgs& args);

// The least memory the run's graphs hold at once, in bytes, resident and reserved: the joined
// graph of the larger kind with the solver's copy of its arcs, and, when the method keeps
// both kinds of graphs for its alternation, all of them besides. A method of one step
// reserves its joined list while its sources still stand, so its address space holds both.
// A run needs more (the table, the reports, the solver's smaller arrays), so a run refused
// for these figures could not have finished.
struct MemoryNeed {
    std::uint64_t resident = 0;
    std::uint64_t address_space = 0;
};
MemoryNeed least_memory(const RunSize& size);

// "not enough memory for the {arcs} arcs of this run: {subjects} subjects × {criteria}
// criteria".
std::string not_enough_memory(const RunSize& size);

// Fails with not_enough_memory when the run's least memory is over the room: resident memory
// over the system's available memory, or reserved memory over what the address-space limit
// leaves. A room that is not known refuses nothing.
tl::expected<void, std::string> check_memory(const RunSize& size, const my::MemoryRoom& room);

}  // namespace table
