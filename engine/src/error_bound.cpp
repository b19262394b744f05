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

// energy / g. Most tree edges are single arcs, and dividing by 1 changes nothing: the division,
// slow in extended precision, is left out for them.
long double per_conductance(long double energy, double g) { return g == 1.0 ? energy : energy / g; }

}  // namespace

ErrorBound::ErrorBound(const WeightedGraph& graph) {
    grow(graph, 0);
    // The bound grows with the tree's depth: when the tree is deep, it is grown again from
    // halfway along its deepest branch, which about halves the depth of a long, thin graph.
    constexpr std::size_t kDeepLevels = 50;
    std::size_t levels = 0;
    for (int place = static_cast<int>(order_.size()) - 1;
         parent_[static_cast<std::size_t>(place)] >= 0;
         place = parent_[static_cast<std::size_t>(place)]) {
        ++levels;
    }
    if (levels < kDeepLevels) return;
    int middle = static_cast<int>(order_.size()) - 1;
    for (std::size_t step = 0; step < levels / 2; ++step) {
        middle = parent_[static_cast<std::size_t>(middle)];
    }
    grow(graph, order_[static_cast<std::size_t>(middle)]);
}

void ErrorBound::grow(const WeightedGraph& graph, int root) {
    const std::size_t n = graph.size();
    order_.clear();
    parent_.clear();
    conductance_.clear();
    order_.reserve(n);
    parent_.reserve(n);
    conductance_.reserve(n);
    depth_ = 0.0;
    std::vector<double> depth;
    depth.reserve(n);
    std::vector<char> seen(n, 0);
    order_.push_back(root);
    parent_.push_back(-1);
    conductance_.push_back(0.0);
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
            order_.push_back(static_cast<int>(u));
            parent_.push_back(static_cast<int>(front));
            conductance_.push_back(graph.conductance[p]);
            depth.push_back(depth_v + 1.0 / graph.conductance[p]);
            depth_ = std::max(depth_, depth.back());
        }
    }
}

template <typename T, typename Vector>
std::vector<T> ErrorBound::in_search_order(const Vector& values, long double mean) const {
    std::vector<T> gathered(order_.size());
    // Gathered from all over `values`: the entries a few places ahead are fetched early, so
    // that their cache misses overlap.
    constexpr std::size_t kAhead = 16;
    for (std::size_t place = 0; place < order_.size(); ++place) {
        if (place + kAhead < order_.size()) __builtin_prefetch(&values[order_[place + kAhead]]);
        gathered[place] = static_cast<T>(static_cast<long double>(values[order_[place]]) - mean);
    }
    return gathered;
}

template <typename Vector>
long double ErrorBound::tree_energy(const Vector& residual) const {
    // The mean is taken in the nodes' order, then removed as the values are gathered into
    // search order.
    std::vector<long double> subtree =
        in_search_order<long double>(residual, mean_of<long double>(residual));
    long double energy = 0.0L;
    for (std::size_t place = order_.size(); place-- > 1;) {
        energy += per_conductance(subtree[place] * subtree[place], conductance_[place]);
        subtree[static_cast<std::size_t>(parent_[place])] += subtree[place];
    }
    return energy;
}

long double ErrorBound::rounding_energy(const std::vector<double>& rounding) const {
    // For a subtree S of s of the n nodes, the centred sum of δ over S is
    // (1 − s/n)·Σ_S δ − (s/n)·Σ_{not S} δ, at most (1 − s/n)·ρ_S + (s/n)·(ρ − ρ_S).
    const auto n = static_cast<long double>(rounding.size());
    long double all = 0.0L;
    for (double value : rounding) all += value;
    std::vector<long double> within = in_search_order<long double>(rounding, 0.0L);
    std::vector<long double> size(rounding.size(), 1.0L);
    long double energy = 0.0L;
    for (std::size_t place = order_.size(); place-- > 1;) {
        const long double share = size[place] / n;
        const long double flow = (1.0L - share) * within[place] + share * (all - within[place]);
        energy += per_conductance(flow * flow, conductance_[place]);
        const auto parent = static_cast<std::size_t>(parent_[place]);
        within[parent] += within[place];
        size[parent] += size[place];
    }
    return energy;
}

double ErrorBound::operator()(const Eigen::VectorXd& residual) const {
    const long double energy = tree_energy(residual);
    return kOwnRounding * static_cast<double>(std::sqrt(2.0L * depth_ * energy));
}

double ErrorBound::operator()(const std::vector<long double>& residual,
                              const std::vector<double>& rounding) const {
    // The energy's square root is a norm of the residual, so the true residual's is at most
    // the computed one's plus the largest the rounding can add.
    // The two energies read the same tree but nothing of each other: on a large graph the
    // second is summed on a thread of its own.
    auto rounded = alongside(WorkSize{residual.size(), 0},
                             [this, &rounding] { return rounding_energy(rounding); });
    const long double energy = tree_energy(residual);
    const long double norm = std::sqrt(energy) + std::sqrt(rounded.get());
    return kOwnRounding * static_cast<double>(std::sqrt(2.0L * depth_) * norm);
}

void ErrorBound::solve(const Eigen::VectorXd& r, Eigen::VectorXd& z) const {
    // The mean is taken in the nodes' order and removed in double, as the values are gathered
    // into search order.
    std::vector<double> tree = in_search_order<double>(r, mean_of<long double>(r));
    for (std::size_t place = order_.size(); place-- > 1;) {
        tree[static_cast<std::size_t>(parent_[place])] += tree[place];
    }
    // What flows out of a subtree crosses its tree edge: z_v − z_parent = F_v / g_v. The
    // subtree sums are replaced by potentials going down the tree, parents first.
    z.resize(r.size());
    tree[0] = 0.0;
    z[order_[0]] = 0.0;
    for (std::size_t place = 1; place < order_.size(); ++place) {
        tree[place] =
            tree[static_cast<std::size_t>(parent_[place])] + tree[place] / conductance_[place];
        z[order_[place]] = tree[place];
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
