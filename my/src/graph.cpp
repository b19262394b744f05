#include "my/graph.hpp"

#include <algorithm>

namespace my {

namespace {

std::size_t depth(std::span<const std::optional<TreeParent>> parents, std::uint32_t node) {
    std::size_t steps = 0;
    while (parents[node]) {
        node = parents[node]->parent;
        ++steps;
    }
    return steps;
}

}  // namespace

TreePath path_in_tree(std::span<const std::optional<TreeParent>> parents, std::uint32_t a,
                      std::uint32_t b) {
    std::vector<std::uint32_t> path_a{a};
    std::vector<std::uint32_t> path_b{b};
    double sum_a = 0.0;
    double sum_b = 0.0;
    std::size_t depth_a = depth(parents, a);
    std::size_t depth_b = depth(parents, b);

    // Walking up from the start passes each edge towards the root: against it when the
    // edge points from parent to child. From the end the walk is reversed, so the signs are.
    auto step_a = [&] {
        const TreeParent& link = *parents[a];
        a = link.parent;
        path_a.push_back(a);
        sum_a += link.along ? -link.flow : link.flow;
        --depth_a;
    };
    auto step_b = [&] {
        const TreeParent& link = *parents[b];
        b = link.parent;
        path_b.push_back(b);
        sum_b += link.along ? link.flow : -link.flow;
        --depth_b;
    };

    while (depth_a > depth_b) step_a();
    while (depth_b > depth_a) step_b();
    while (a != b && parents[a] && parents[b]) {
        step_a();
        step_b();
    }

    TreePath result;
    result.nodes = std::move(path_a);
    result.nodes.insert(result.nodes.end(), path_b.rbegin() + 1, path_b.rend());
    result.sum = sum_b + sum_a;
    return result;
}

}  // namespace my
