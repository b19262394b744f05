#include "error_bound.hpp"

#include <algorithm>
#include <cmath>

#include "mean.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

// The bound's own arithmetic (long double sums over the tree, a square root) is exact to far
// better than this factor, which covers it.
constexpr double kOwnRounding = 1.0 + 1e-9;

}  // namespace

ErrorBound::ErrorBound(const WeightedGraph& graph) {
    grow(graph, 0);
    // The bound grows with the tree's depth: when the tree is deep, it is grown again from
    // halfway along its deepest branch, which about halves the depth of a long, thin graph.
    constexpr std::size_t kDeepLevels = 50;
    std::size_t levels = 0;
    for (int v = order_.back(); parent_[static_cast<std::size_t>(v)] >= 0;
         v = parent_[static_cast<std::size_t>(v)]) {
        ++levels;
    }
    if (levels < kDeepLevels) return;
    int middle = order_.back();
    for (std::size_t step = 0; step < levels / 2; ++step) {
        middle = parent_[static_cast<std::size_t>(middle)];
    }
    grow(graph, middle);
}

void ErrorBound::grow(const WeightedGraph& graph, int root) {
    const std::size_t n = graph.size();
    parent_.assign(n, -1);
    conductance_.assign(n, 0.0);
    order_.clear();
    depth_ = 0.0;
    // Each node's depth is kept at its place in the search order, so that it is read and
    // written in order rather than at random.
    std::vector<double> depth;
    depth.reserve(n);
    std::vector<char> seen(n, 0);
    order_.reserve(n);
    order_.push_back(root);
    depth.push_back(0.0);
    seen[static_cast<std::size_t>(root)] = 1;
    // On a large graph nearly every node's adjacency misses the cache: the nodes a few places
    // ahead in the queue are fetched early, so that those misses overlap.
    constexpr std::size_t kAhead = 8;
    for (std::size_t front = 0; front < order_.size(); ++front) {
        if (front + 2 * kAhead < order_.size()) {
            __builtin_prefetch(&graph.begin[static_cast<std::size_t>(order_[front + 2 * kAhead])]);
        }
        if (front + kAhead < order_.size()) {
            const auto ahead = static_cast<std::size_t>(order_[front + kAhead]);
            __builtin_prefetch(&graph.neighbour[graph.begin[ahead]]);
            __builtin_prefetch(&graph.conductance[graph.begin[ahead]]);
        }
        const auto v = static_cast<std::size_t>(order_[front]);
        const double depth_v = depth[front];
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            const std::uint32_t u = graph.neighbour[p];
            if (seen[u]) continue;
            seen[u] = 1;
            parent_[u] = static_cast<int>(v);
            conductance_[u] = graph.conductance[p];
            depth.push_back(depth_v + 1.0 / conductance_[u]);
            depth_ = std::max(depth_, depth.back());
            order_.push_back(static_cast<int>(u));
        }
    }
}

long double ErrorBound::tree_energy(std::vector<long double> subtree) const {
    remove_mean<long double>(subtree);
    long double energy = 0.0L;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const auto v = static_cast<std::size_t>(*it);
        if (parent_[v] < 0) continue;
        energy += subtree[v] * subtree[v] / conductance_[v];
        subtree[static_cast<std::size_t>(parent_[v])] += subtree[v];
    }
    return energy;
}

long double ErrorBound::rounding_energy(const std::vector<double>& rounding) const {
    // For a subtree S of s of the n nodes, the centred sum of δ over S is
    // (1 − s/n)·Σ_S δ − (s/n)·Σ_{not S} δ, at most (1 − s/n)·ρ_S + (s/n)·(ρ − ρ_S).
    const auto n = static_cast<long double>(rounding.size());
    long double all = 0.0L;
    for (double value : rounding) all += value;
    std::vector<long double> within(rounding.begin(), rounding.end());
    std::vector<long double> size(rounding.size(), 1.0L);
    long double energy = 0.0L;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const auto v = static_cast<std::size_t>(*it);
        if (parent_[v] < 0) continue;
        const long double share = size[v] / n;
        const long double flow = (1.0L - share) * within[v] + share * (all - within[v]);
        energy += flow * flow / conductance_[v];
        within[static_cast<std::size_t>(parent_[v])] += within[v];
        size[static_cast<std::size_t>(parent_[v])] += size[v];
    }
    return energy;
}

double ErrorBound::operator()(const Eigen::VectorXd& residual) const {
    const long double energy =
        tree_energy(std::vector<long double>(residual.data(), residual.data() + residual.size()));
    return kOwnRounding * static_cast<double>(std::sqrt(2.0L * depth_ * energy));
}

double ErrorBound::operator()(const std::vector<long double>& residual,
                              const std::vector<double>& rounding) const {
    // The energy's square root is a norm of the residual, so the true residual's is at most
    // the computed one's plus the largest the rounding can add.
    // The two energies read the same tree but nothing of each other: on a large graph the
    // second is summed on a thread of its own.
    auto rounded = alongside(residual.size() >= kNodesWorthAThread,
                             [this, &rounding] { return rounding_energy(rounding); });
    const long double energy = tree_energy(residual);
    const long double norm = std::sqrt(energy) + std::sqrt(rounded.get());
    return kOwnRounding * static_cast<double>(std::sqrt(2.0L * depth_) * norm);
}

void ErrorBound::solve(const Eigen::VectorXd& r, Eigen::VectorXd& z) const {
    std::vector<double> subtree(r.data(), r.data() + r.size());
    remove_mean<long double>(subtree);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const auto v = static_cast<std::size_t>(*it);
        if (parent_[v] >= 0) subtree[static_cast<std::size_t>(parent_[v])] += subtree[v];
    }
    // What flows out of a subtree crosses its tree edge: z_v − z_parent = F_v / g_v.
    z.resize(r.size());
    for (int v : order_) {
        const auto k = static_cast<std::size_t>(v);
        z[v] = parent_[k] < 0 ? 0.0 : z[parent_[k]] + subtree[k] / conductance_[k];
    }
}

Eigen::VectorXd residual(const WeightedGraph& graph, const Eigen::VectorXd& c,
                         const Eigen::VectorXd& x) {
    Eigen::VectorXd r(c.size());
    parallel_for(c.size(), graph.neighbour.size(), [&](Eigen::Index v) {
        // In extended precision: rounding here would otherwise set a floor under the bound
        // that a weakly joined graph cannot get below.
        const auto x_v = static_cast<long double>(x[v]);
        long double flow_out = 0.0L;
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            flow_out += static_cast<long double>(graph.conductance[p]) *
                        (x_v - static_cast<long double>(x[graph.neighbour[p]]));
        }
        r[v] = static_cast<double>(static_cast<long double>(c[v]) - flow_out);
    });
    return r;
}

}  // namespace engine
