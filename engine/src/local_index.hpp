// Local positions of a sub-graph's nodes, found by their global index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/graph.hpp"

namespace engine {

// A dense table over the range of global indices when that range is not much wider than
// the node list (every component of a graph read from a file, in practice), else a hash
// map; either way building it costs the size of the sub-graph, not of the full graph. A
// sub-graph whose k-th node has global index k needs neither (identity()).
class LocalIndex {
  public:
    explicit LocalIndex(std::span<const Node> nodes) {
        if (nodes.empty()) return;
        std::size_t lo = nodes.front().idx, hi = lo;
        for (const Node& node : nodes) {
            lo = std::min(lo, node.idx);
            hi = std::max(hi, node.idx);
        }
        if (hi - lo < 4 * nodes.size()) {
            first_ = lo;
            table_.assign(hi - lo + 1, kNone);
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                table_[nodes[k].idx - lo] = static_cast<std::uint32_t>(k);
            }
        } else {
            map_.reserve(nodes.size());
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                map_[nodes[k].idx] = static_cast<std::uint32_t>(k);
            }
        }
    }

    // The numbering of `n` nodes whose local position is their global index.
    static LocalIndex identity(std::size_t n) {
        LocalIndex index({});
        index.identity_size_ = n;
        return index;
    }

    std::optional<std::uint32_t> find(std::size_t idx) const {
        if (identity_size_) {
            if (idx >= *identity_size_) return std::nullopt;
            return static_cast<std::uint32_t>(idx);
        }
        if (!table_.empty()) {
            if (idx < first_ || idx - first_ >= table_.size()) return std::nullopt;
            const std::uint32_t k = table_[idx - first_];
            if (k == kNone) return std::nullopt;
            return k;
        }
        auto it = map_.find(idx);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::optional<std::size_t> identity_size_;
    std::size_t first_ = 0;
    std::vector<std::uint32_t> table_;
    std::unordered_map<std::size_t, std::uint32_t> map_;
};

}  // namespace engine
