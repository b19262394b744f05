// Writes a generated flow file for the whole-process benchmarks:
//   make_flow_file <mixed|path|grid> <nodes> <output file> [<arcs> [<component size>]]
// with five arcs per node unless <arcs> is given, in one component unless <component size>
// is given (at least 2), the same file for the same arguments. A grid has ⌊√nodes⌋² nodes,
// each joined to its right and lower neighbours.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>

#include "flow_file_generator.hpp"

namespace {

// Reads a whole count into `value`; false when `text` is not one.
bool read_count(std::string_view text, std::size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

using engine::bench::GraphKind;

// The kind of graph named `name` in the arguments, if any.
std::optional<GraphKind> kind_named(std::string_view name) {
    for (const GraphKind kind : {GraphKind::WellMixed, GraphKind::PathLike, GraphKind::Grid}) {
        if (engine::bench::kind_name(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<GraphKind> kind = argc >= 4 ? kind_named(argv[1]) : std::nullopt;
    std::size_t n = 0, m = 0, k = 0;
    bool valid = argc >= 4 && argc <= 6 && kind && read_count(argv[2], n) && n >= 2;
    m = 5 * n;
    if (valid && argc >= 5) valid = read_count(argv[4], m);
    if (valid && argc >= 6) valid = read_count(argv[5], k) && k >= 2;
    // Every component needs the arcs of a tree.
    valid = valid && (*kind == GraphKind::Grid || m + (k == 0 ? 1 : (n + k - 1) / k) >= n);
    if (!valid) {
        std::fprintf(stderr,
                     "usage: make_flow_file <mixed|path|grid> <nodes, at least 2> <file> "
                     "[<arcs, enough for a tree per component> [<component size, at least 2>]]\n");
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << engine::bench::generate_flow_file(*kind, n, m, 42, k);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
