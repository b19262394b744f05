// Random flow files for the benchmarks: well-mixed graphs (a random tree plus random arcs),
// path-like ones (a path plus arcs between near neighbours, a large diameter), either as one
// component or as many small ones, and grids. Nodes are named by their number, so the
// whole file is made of numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::bench {

enum class GraphKind { WellMixed, PathLike, Grid };

// The kind's name in the tools' arguments and the files' names: "mixed", "path" or "grid".
std::string_view kind_name(GraphKind kind);

// The text of a flow file with n nodes and m arcs, the same for the same seed. Well-mixed and
// path-like: nodes 0 .. n−1 cut into components of `component_size` consecutive nodes (at
// least 2; 0 for one component of all), the last one perhaps smaller, each a tree with the
// remaining arcs spread at random over the components (m ≥ n − number of components). Grid:
// the n nodes in rows of ⌈√n⌉, the last row perhaps shorter, each joined to its right and
// lower neighbours (one component for n ≥ 2); m and `component_size` are not used.
std::string generate_flow_file(GraphKind kind, std::size_t n, std::size_t m, std::uint64_t seed,
                               std::size_t component_size = 0);

// Writes the flow file for (kind, n, m) into the system's temporary folder once, and returns
// its path.
std::string flow_file_path(GraphKind kind, std::size_t n, std::size_t m);

}  // namespace engine::bench
