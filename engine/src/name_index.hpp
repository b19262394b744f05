// The flow reader's name lookup: node names to node indices, for lists of millions of names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "comma_list.hpp"
#include "engine/graph.hpp"

namespace engine {

// What NameIndex gives for a name that no node carries.
inline constexpr std::size_t kUnknownNode = std::numeric_limits<std::size_t>::max();

// Node name → index of its last occurrence in the node list. Open addressing with linear
// probing; a slot keeps up to 16 bytes of its name, so short names are compared without a
// second trip to memory. Lookups of a list are prefetched a few names ahead: on a large graph
// nearly every lookup misses the cache, and the prefetches let those misses overlap.
class NameIndex {
  public:
    // `nodes` must stay in place while the index is used.
    void rebuild(const std::vector<Node>& nodes) {
        nodes_ = &nodes;
        std::size_t capacity = 16;
        while (capacity < 2 * nodes.size()) capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        std::vector<std::size_t> hashes(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) hashes[i] = hash_of(nodes[i].name);
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i + kAhead < nodes.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask_]);
            const std::string_view name = nodes[i].name;
            Slot& slot = slots_[position(name, hashes[i])];
            slot.hash = hashes[i];
            slot.node = static_cast<std::uint32_t>(i);
            slot.length = static_cast<std::uint32_t>(name.size());
            name.copy(slot.prefix, sizeof slot.prefix);
        }
    }

    // Calls `found(node index or kUnknownNode)` for every name of the comma-separated `list`.
    template <typename Found>
    void find_all(std::string_view list, Found&& found) const {
        if (slots_.empty()) {
            for_each_piece(list, [&](std::string_view) {
                found(kUnknownNode);
                return true;
            });
            return;
        }
        struct Pending {
            std::string_view name;
            std::size_t hash;
        };
        constexpr std::size_t kAhead = 16;
        std::array<Pending, kAhead> pending;
        std::size_t next = 0;
        std::size_t queued = 0;
        for_each_piece(list, [&](std::string_view name) {
            const std::size_t hash = hash_of(name);
            __builtin_prefetch(&slots_[hash & mask_]);
            if (queued == kAhead) {
                const Pending& oldest = pending[next];
                found(node_at(position(oldest.name, oldest.hash)));
            } else {
                ++queued;
            }
            pending[next] = Pending{name, hash};
            next = (next + 1) % kAhead;
            return true;
        });
        for (std::size_t k = kAhead - queued; k < kAhead; ++k) {
            const Pending& oldest = pending[(next + k) % kAhead];
            found(node_at(position(oldest.name, oldest.hash)));
        }
    }

  private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    struct alignas(32) Slot {
        std::size_t hash = 0;
        // A node list of 2^32 names would need hundreds of gigabytes: 32 bits are enough.
        std::uint32_t node = kEmpty;
        std::uint32_t length = 0;
        char prefix[16] = {};
    };

    static std::size_t hash_of(std::string_view name) {
        return std::hash<std::string_view>{}(name);
    }

    std::size_t node_at(std::size_t position) const {
        const std::uint32_t node = slots_[position].node;
        return node == kEmpty ? kUnknownNode : node;
    }

    bool holds(const Slot& slot, std::string_view name, std::size_t hash) const {
        if (slot.hash != hash || slot.length != name.size()) return false;
        if (name.size() <= sizeof slot.prefix)
            return name == std::string_view(slot.prefix, name.size());
        return (*nodes_)[slot.node].name == name;
    }

    // The slot holding `name`, or the empty slot where it belongs.
    std::size_t position(std::string_view name, std::size_t hash) const {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.node == kEmpty || holds(slot, name, hash)) return i;
        }
    }

    const std::vector<Node>* nodes_ = nullptr;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace engine
