// Random connected flow files for the benchmarks: well-mixed graphs (a random tree plus
// random arcs) and path-like ones (a path plus arcs between near neighbours, a large
// diameter). Nodes are named by their number, so the whole file is made of numbers.
#pragma once

#include <cstdint>
#include <string>

namespace engine::bench {

enum class GraphKind { WellMixed, PathLike };

// The text of a flow file with n nodes and m arcs (m ≥ n − 1), the same for the same seed.
std::string generate_flow_file(GraphKind kind, std::size_t n, std::size_t m, std::uint64_t seed);

// Writes the flow file for (kind, n, m) into the system's temporary folder once, and returns
// its path.
std::string flow_file_path(GraphKind kind, std::size_t n, std::size_t m);

}  // namespace engine::bench
