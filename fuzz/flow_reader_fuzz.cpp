// Feeds arbitrary bytes to the flow file reader and to the text helpers it is built on, and
// checks what a successful read promises: every arc joins two different, existing nodes and
// arcs and nodes are numbered by position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/common_args.hpp"
#include "engine/flow_reader.hpp"
#include "my/strings.hpp"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void check_graph(const engine::Graph& graph) {
    require(!graph.nodes.empty());
    require(!graph.arcs.empty());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) require(graph.nodes[i].idx == i);
    for (std::size_t k = 0; k < graph.arcs.size(); ++k) {
        const engine::Arc& arc = graph.arcs[k];
        require(arc.idx == k);
        require(arc.head < graph.nodes.size());
        require(arc.tail < graph.nodes.size());
        require(arc.head != arc.tail);
    }
}

void check_text_helpers(std::string_view text) {
    const std::string lossy = my::utf8_lossy(text);
    require(my::is_valid_utf8(lossy));
    require(my::is_valid_utf8(text) == (lossy == text));
    const std::string_view trimmed = my::trim(text);
    require(trimmed.data() >= text.data() &&
            trimmed.data() + trimmed.size() <= text.data() + text.size());
    require(my::trim(trimmed) == trimmed);
    if (my::is_valid_utf8(text)) require(my::is_valid_utf8(my::to_lower(text)));
    (void)engine::parse_pair(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto file = engine::parse_flow_text(text)) check_graph(file->graph);
    check_text_helpers(text);
    return 0;
}
