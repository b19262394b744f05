// The texts make_flow_file gives its user, each worded here once. {} marks where a value goes.
#pragma once

#include <string_view>

namespace engine::bench {

// Printed alone when an argument is missing, one too many is given or one is taken for an
// option (it begins with a hyphen), and under every other refusal of the arguments.
inline constexpr std::string_view kMakeFlowFileUsage =
    "usage: make_flow_file <mixed|path|grid> <nodes, at least 2> <file> "
    "[<arcs, enough for a tree per component> [<component size, at least 2>]]\n";

// An argument refused: its text.
inline constexpr std::string_view kNotAGraphKind =
    "make_flow_file: not a kind of graph (mixed, path or grid): '{}'";
inline constexpr std::string_view kNotANodeCount =
    "make_flow_file: not a node count of at least 2: '{}'";
inline constexpr std::string_view kNotAnArcCount = "make_flow_file: not an arc count: '{}'";
inline constexpr std::string_view kNotAComponentSize =
    "make_flow_file: not a component size of at least 2: '{}'";

// The arcs asked, and the fewest that give every component a tree.
inline constexpr std::string_view kTooFewArcs =
    "make_flow_file: too few arcs for a tree in every component: '{}', at least {}";

// A file not written: the message() of the system error, which names the path.
inline constexpr std::string_view kCannotWriteFlowFile = "make_flow_file: cannot write {}";

}  // namespace engine::bench
