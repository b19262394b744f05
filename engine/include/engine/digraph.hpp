// A small directed graph container for the spanning trees.
//
// Contract: node and edge handles are 32-bit numbers given out in insertion order from 0.
// A node's outgoing edges, and separately its incoming edges, are listed from the edge added
// last to the edge added first (the spanning tree's search order depends on it); all edges
// are listed in handle order.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

template <typename NodePayload, typename EdgePayload>
class DiGraph {
  public:
    using Handle = std::uint32_t;
    static constexpr Handle kNone = std::numeric_limits<Handle>::max();

    struct Edge {
        Handle tail;
        Handle head;
        EdgePayload payload;
    };

    void reserve(std::size_t nodes, std::size_t edges) {
        node_payloads_.reserve(nodes);
        first_out_.reserve(nodes);
        first_in_.reserve(nodes);
        edges_.reserve(edges);
        next_out_.reserve(edges);
        next_in_.reserve(edges);
    }

    Handle add_node(NodePayload payload) {
        node_payloads_.push_back(std::move(payload));
        first_out_.push_back(kNone);
        first_in_.push_back(kNone);
        return static_cast<Handle>(node_payloads_.size() - 1);
    }

    Handle add_edge(Handle tail, Handle head, EdgePayload payload) {
        const auto e = static_cast<Handle>(edges_.size());
        edges_.push_back(Edge{tail, head, std::move(payload)});
        next_out_.push_back(first_out_[tail]);
        next_in_.push_back(first_in_[head]);
        first_out_[tail] = e;
        first_in_[head] = e;
        return e;
    }

    std::size_t node_count() const { return node_payloads_.size(); }
    std::size_t edge_count() const { return edges_.size(); }
    const NodePayload& node(Handle n) const { return node_payloads_[n]; }
    const Edge& edge(Handle e) const { return edges_[e]; }
    // All edges in handle order.
    const std::vector<Edge>& edges() const { return edges_; }

    // Calls visit(edge handle) for each outgoing edge of n, the one added last first.
    template <typename Visit>
    void for_each_out(Handle n, Visit visit) const {
        for (Handle e = first_out_[n]; e != kNone; e = next_out_[e]) visit(e);
    }
    // Calls visit(edge handle) for each incoming edge of n, the one added last first.
    template <typename Visit>
    void for_each_in(Handle n, Visit visit) const {
        for (Handle e = first_in_[n]; e != kNone; e = next_in_[e]) visit(e);
    }

  private:
    std::vector<NodePayload> node_payloads_;
    std::vector<Handle> first_out_;
    std::vector<Handle> first_in_;
    std::vector<Edge> edges_;
    std::vector<Handle> next_out_;
    std::vector<Handle> next_in_;
};

}  // namespace engine
