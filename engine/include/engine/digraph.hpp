// A small directed graph container for the spanning trees.
//
// Contract: node and edge handles are 32-bit numbers given out in insertion order from 0.
// A node's outgoing edges, and separately its incoming edges, are listed from the edge added
// last to the edge added first (the spanning tree's search order depends on it); all edges
// are listed in handle order. Its nodes and edges are kept in the memory it is given, as a
// standard container's would be.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace engine {

template <typename NodePayload, typename EdgePayload>
class DiGraph {
  public:
    using Handle = std::uint32_t;

    struct Edge {
        Handle tail;
        Handle head;
        EdgePayload payload;
    };

    DiGraph() = default;
    explicit DiGraph(std::pmr::memory_resource* memory) : node_payloads_(memory), edges_(memory) {}

    void reserve(std::size_t nodes, std::size_t edges) {
        node_payloads_.reserve(nodes);
        edges_.reserve(edges);
    }

    Handle add_node(NodePayload payload) {
        node_payloads_.push_back(std::move(payload));
        index_.reset();
        return static_cast<Handle>(node_payloads_.size() - 1);
    }

    Handle add_edge(Handle tail, Handle head, EdgePayload payload) {
        edges_.push_back(Edge{tail, head, std::move(payload)});
        index_.reset();
        return static_cast<Handle>(edges_.size() - 1);
    }

    std::size_t node_count() const { return node_payloads_.size(); }
    std::size_t edge_count() const { return edges_.size(); }
    const NodePayload& node(Handle n) const { return node_payloads_[n]; }
    const Edge& edge(Handle e) const { return edges_[e]; }
    // All edges in handle order.
    const std::pmr::vector<Edge>& edges() const { return edges_; }

    // Calls visit(edge handle, head) for each outgoing edge of n, the one added last first.
    template <typename Visit>
    void for_each_out(Handle n, Visit visit) const {
        const Lists& out = index().out;
        for (std::size_t k = out.start[n]; k < out.start[n + 1]; ++k) {
            visit(out.links[k].edge, out.links[k].other);
        }
    }
    // Calls visit(edge handle, tail) for each incoming edge of n, the one added last first.
    template <typename Visit>
    void for_each_in(Handle n, Visit visit) const {
        const Lists& in = index().in;
        for (std::size_t k = in.start[n]; k < in.start[n + 1]; ++k) {
            visit(in.links[k].edge, in.links[k].other);
        }
    }

  private:
    // Each node's edges side by side with the node at their other end, built on the first
    // query after a change: a search then reads memory in order instead of chasing links
    // through the whole edge list. Held apart, so that a container never queried (a tree
    // among many) carries one pointer for it; a copy shares it until either changes.
    struct Link {
        Handle edge;
        Handle other;
    };
    struct Lists {
        std::vector<std::size_t> start;
        std::vector<Link> links;
    };
    struct Index {
        Lists out;
        Lists in;
    };

    const Index& index() const {
        if (!index_) {
            auto index = std::make_shared<Index>();
            build(
                index->out, [](const Edge& e) { return e.tail; },
                [](const Edge& e) { return e.head; });
            build(
                index->in, [](const Edge& e) { return e.head; },
                [](const Edge& e) { return e.tail; });
            index_ = std::move(index);
        }
        return *index_;
    }

    template <typename End, typename Other>
    void build(Lists& lists, End end, Other other) const {
        const std::size_t n = node_payloads_.size();
        lists.start.assign(n + 1, 0);
        for (const Edge& e : edges_) ++lists.start[end(e) + 1];
        for (std::size_t v = 0; v < n; ++v) lists.start[v + 1] += lists.start[v];
        lists.links.resize(edges_.size());
        std::vector<std::size_t> next(lists.start.begin(), lists.start.end() - 1);
        for (std::size_t e = edges_.size(); e-- > 0;) {
            lists.links[next[end(edges_[e])]++] = Link{static_cast<Handle>(e), other(edges_[e])};
        }
    }

    std::pmr::vector<NodePayload> node_payloads_;
    std::pmr::vector<Edge> edges_;
    mutable std::shared_ptr<const Index> index_;
};

}  // namespace engine
