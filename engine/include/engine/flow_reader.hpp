// Reads a flow file: the project name, the nodes, the arcs and the solver options.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"

namespace engine {

struct FlowFile {
    Graph graph;
    GraphCosmetics cosmetics;
};

// Reads the flow file at `path` into a new graph and the options of its [option] section,
// or returns the message describing the first fault.
tl::expected<FlowFile, std::string> load_graph_dsl(const std::string& path);

// Reads flow file text (the part of load_graph_dsl after the file is read).
tl::expected<FlowFile, std::string> parse_flow_text(std::string_view text);

// Splits a statement at its first "="; both parts trimmed. Fails with "Missing value".
tl::expected<std::pair<std::string_view, std::string_view>, std::string> parse_kv(
    std::string_view statement);

}  // namespace engine
