// Paths in a rooted spanning tree given by its parent links.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace my {

// How a tree node was reached: the flow of the tree edge, the node it was reached from, and
// whether that edge points from the parent to the node (true) or from the node to the
// parent (false).
struct TreeParent {
    double flow = 0.0;
    std::uint32_t parent = 0;
    bool along = true;
};

// Parent link by node handle; the root has none. A list whose memory its owner may choose
// (a tree among many is made in its solve's pool).
using TreeParents = std::pmr::vector<std::optional<TreeParent>>;

struct TreePath {
    std::vector<std::uint32_t> nodes;  // from the first node to the second, both included
    double sum = 0.0;                  // edges + when passed in their direction, − against
};

// The tree path from `a` to `b` and the signed flow sum along it. Both handles must be
// nodes of the tree described by `parents`.
TreePath path_in_tree(std::span<const std::optional<TreeParent>> parents, std::uint32_t a,
                      std::uint32_t b);

}  // namespace my
