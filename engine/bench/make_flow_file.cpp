// Writes a generated flow file for the whole-process benchmarks:
//   make_flow_file <mixed|path> <nodes> <output file>
// with five arcs per node, the same file for the same arguments.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "flow_file_generator.hpp"

int main(int argc, char** argv) {
    using engine::bench::GraphKind;
    std::size_t n = 0;
    const std::string_view kind = argc == 4 ? argv[1] : "";
    const std::string_view count = argc == 4 ? argv[2] : "";
    const bool valid = (kind == "mixed" || kind == "path") &&
                       std::from_chars(count.data(), count.data() + count.size(), n).ptr ==
                           count.data() + count.size() &&
                       n >= 2;
    if (!valid) {
        std::fprintf(stderr, "usage: make_flow_file <mixed|path> <nodes, at least 2> <file>\n");
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << engine::bench::generate_flow_file(
        kind == "mixed" ? GraphKind::WellMixed : GraphKind::PathLike, n, 5 * n, 42);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
