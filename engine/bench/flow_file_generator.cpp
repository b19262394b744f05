/*
 * Builds flow-file text from arcs held as parallel head and tail lists. Grid graphs come from
 * their node count alone. Random graphs are a spanning tree per component of k consecutive nodes,
 * topped up with random arcs inside those components until there are m arcs. One seeded generator
 * draws the arcs and then the flow values, so a seed fixes the whole file. flow_file_path caches
 * each (kind, n, m) file in the temporary folder under a fixed seed.
 */
#include "flow_file_generator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace engine::bench {

namespace {

using Arcs = std::pair<std::vector<std::size_t>, std::vector<std::size_t>>;

// The row length of a grid of n nodes: the side of the smallest square that holds them.
std::size_t grid_columns(std::size_t n) {
    // The floating square root may be off by one either way; the two loops settle it. For n = 10:
    // √10 ≈ 3.16 gives 3, and 9 < 10 raises it to 4.
    auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
    while (side * side > n) --side;
    while (side * side < n) ++side;
    return side;
}

// Rows of `columns` nodes, the last one perhaps shorter; each node is joined to its right
// and lower neighbours, so the rows above a short last row are whole and the grid stays
// connected.
Arcs grid_arcs(std::size_t n) {
    const std::size_t columns = grid_columns(n);
    Arcs arcs;
    for (std::size_t v = 0; v < n; ++v) {
        // No right neighbour for the last node of a row or the last node overall. With n = 10 and
        // 4 columns, nodes 3 and 7 end rows and node 9 is last.
        if ((v + 1) % columns != 0 && v + 1 < n) {
            arcs.first.push_back(v + 1);
            arcs.second.push_back(v);
        }
        if (v + columns < n) {
            arcs.first.push_back(v + columns);
            arcs.second.push_back(v);
        }
    }
    return arcs;
}

Arcs random_arcs(GraphKind kind, std::size_t n, std::size_t m, std::size_t k,
                 std::mt19937_64& random) {
    Arcs arcs;
    std::vector<std::size_t>& heads = arcs.first;
    std::vector<std::size_t>& tails = arcs.second;
    heads.reserve(m);
    tails.reserve(m);
    auto add = [&](std::size_t head, std::size_t tail) {
        heads.push_back(head);
        tails.push_back(tail);
    };
    // Components start at multiples of k, and a component's first node has no parent. With k = 4,
    // nodes 4 and 8 are skipped. Every other node takes an earlier node of its own component as
    // parent: a random one when well-mixed, the one just before it when path-like.
    for (std::size_t v = 1; v < n; ++v) {
        const std::size_t start = v / k * k;
        if (v == start) continue;
        const std::size_t u = kind == GraphKind::WellMixed
                                  ? std::uniform_int_distribution<std::size_t>(start, v - 1)(random)
                                  : v - 1;
        add(v, u);
    }
    std::uniform_int_distribution<std::size_t> node(0, n - 1), reach(1, 8);
    // When the trees already reach m arcs, nothing is added. A random arc stays inside the
    // component of a. A path-like arc reaches 1 to 8 nodes ahead, clamped to the component's last
    // node. Self arcs are dropped and drawn again.
    while (heads.size() < m) {
        const std::size_t a = node(random);
        std::size_t b = 0;
        if (k >= n) {
            b = kind == GraphKind::WellMixed ? node(random) : std::min(n - 1, a + reach(random));
        } else {
            const std::size_t start = a / k * k;
            const std::size_t end = std::min(n, start + k);
            b = kind == GraphKind::WellMixed
                    ? std::uniform_int_distribution<std::size_t>(start, end - 1)(random)
                    : std::min(end - 1, a + reach(random));
        }
        if (a != b) add(a, b);
    }
    return arcs;
}

}  // namespace

std::string generate_flow_file(GraphKind kind, std::size_t n, std::size_t m, std::uint64_t seed,
                               std::size_t component_size) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> flow(-10.0, 10.0);
    // A component size of 0 means one component of all n nodes.
    const std::size_t k = component_size == 0 ? n : component_size;
    const Arcs arcs = kind == GraphKind::Grid ? grid_arcs(n) : random_arcs(kind, n, m, k, random);
    const std::vector<std::size_t>& heads = arcs.first;
    const std::vector<std::size_t>& tails = arcs.second;
    // The real arc count: a grid ignores the m asked for, and the trees alone may exceed it.
    m = heads.size();

    fmt::memory_buffer out;
    auto text = [&](std::string_view piece) { out.append(piece); };
    auto list = [&](std::size_t count, auto&& item) {
        // Items are comma-separated, and each list ends with ";\n".
        for (std::size_t k = 0; k < count; ++k) {
            if (k) out.push_back(',');
            item(k);
        }
        text(";\n");
    };
    auto number = [&](auto value) { fmt::format_to(std::back_inserter(out), "{}", value); };
    text("[project]\nproject_name = bench;\n\n[nodes]\nnodes_names = ");
    list(n, [&](std::size_t v) { number(v); });
    text("\n[arcs]\nheads = ");
    list(m, [&](std::size_t r) { number(heads[r]); });
    text("tails = ");
    list(m, [&](std::size_t r) { number(tails[r]); });
    text("fvalues = ");
    // The flows are drawn after the arcs from the same generator, so they depend on the arcs as
    // well as the seed.
    list(m, [&](std::size_t) { fmt::format_to(std::back_inserter(out), "{:.3f}", flow(random)); });
    return fmt::to_string(out);
}

std::string_view kind_name(GraphKind kind) {
    switch (kind) {
        case GraphKind::WellMixed:
            return "mixed";
        case GraphKind::PathLike:
            return "path";
        case GraphKind::Grid:
            return "grid";
    }
    // Reached only for a value outside the three kinds.
    return "";
}

std::string flow_file_path(GraphKind kind, std::size_t n, std::size_t m) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("varnel_bench_{}_{}_{}.dat", kind_name(kind), n, m);
    // A file already there is taken as it stands, since it was made with the same fixed seed 42.
    if (!std::filesystem::exists(path)) {
        std::ofstream(path, std::ios::binary) << generate_flow_file(kind, n, m, 42);
    }
    return path.string();
}

}  // namespace engine::bench
