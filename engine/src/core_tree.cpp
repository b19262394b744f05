#include "core_tree.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

CoreTree::CoreTree(const WeightedGraph& core) {
    grow(core, 0);
    // The bound grows with the tree's depth: when the tree is deep, it is grown again from
    // halfway along its deepest branch, which about halves the depth of a long, thin core.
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
    grow(core, middle);
}

void CoreTree::grow(const WeightedGraph& core, int root) {
    const std::size_t n = core.size();
    parent_.assign(n, -1);
    conductance_.assign(n, 0.0);
    order_.clear();
    depth_ = 0.0;
    std::vector<double> depth(n, 0.0);
    std::vector<char> seen(n, 0);
    order_.reserve(n);
    order_.push_back(root);
    seen[static_cast<std::size_t>(root)] = 1;
    for (std::size_t front = 0; front < order_.size(); ++front) {
        const auto v = static_cast<std::size_t>(order_[front]);
        for (std::uint32_t p = core.begin[v]; p < core.begin[v + 1]; ++p) {
            const std::uint32_t u = core.neighbour[p];
            if (seen[u]) continue;
            seen[u] = 1;
            parent_[u] = static_cast<int>(v);
            conductance_[u] = core.conductance[p];
            depth[u] = depth[v] + 1.0 / conductance_[u];
            depth_ = std::max(depth_, depth[u]);
            order_.push_back(static_cast<int>(u));
        }
    }
}

double CoreTree::tree_energy(const Eigen::VectorXd& residual) const {
    // The residual's sum is rounding only (L·x sums to zero): no potential can remove it.
    std::vector<long double> subtree(residual.data(), residual.data() + residual.size());
    long double total = 0.0L;
    for (long double value : subtree) total += value;
    const long double mean = total / static_cast<long double>(subtree.size());
    for (long double& value : subtree) value -= mean;
    long double energy = 0.0L;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const auto v = static_cast<std::size_t>(*it);
        if (parent_[v] < 0) continue;
        energy += subtree[v] * subtree[v] / conductance_[v];
        subtree[static_cast<std::size_t>(parent_[v])] += subtree[v];
    }
    return static_cast<double>(energy);
}

double CoreTree::error_bound(const Eigen::VectorXd& residual) const {
    return std::sqrt(2.0 * depth_ * tree_energy(residual));
}

double CoreTree::error_bound(const SparseMatrix& laplacian, const Eigen::VectorXd& residual,
                             const Eigen::VectorXd& estimate) const {
    // The flow g·(z_i − z_j) on every arc carries the demands L·z; the tree carries what is
    // left, r − L·z. Together they carry r, so their energy, at most (√E_z + √E_tree)²,
    // bounds rᵀL⁺r. With z close to L⁺r the tree carries almost nothing.
    long double flow_energy = 0.0L;
    for (Eigen::Index v = 0; v < laplacian.cols(); ++v) {
        for (SparseMatrix::InnerIterator it(laplacian, v); it; ++it) {
            if (it.row() <= v) continue;
            const long double drop = static_cast<long double>(estimate[v]) - estimate[it.row()];
            flow_energy -= static_cast<long double>(it.value()) * drop * drop;
        }
    }
    // The residual's rounding sum, which no flow carries, is left out before comparing.
    const Eigen::VectorXd centred = residual.array() - residual.mean();
    const double rest = tree_energy(engine::residual(laplacian, centred, estimate));
    const double energy =
        std::pow(std::sqrt(static_cast<double>(flow_energy)) + std::sqrt(rest), 2);
    return std::sqrt(2.0 * depth_ * std::min(energy, tree_energy(residual)));
}

void CoreTree::solve(const Eigen::VectorXd& r, Eigen::VectorXd& z) const {
    std::vector<double> subtree(r.data(), r.data() + r.size());
    const double mean = r.mean();
    for (double& value : subtree) value -= mean;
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

Eigen::VectorXd residual(const SparseMatrix& laplacian, const Eigen::VectorXd& c,
                         const Eigen::VectorXd& x) {
    Eigen::VectorXd r(c.size());
    const Eigen::Index n = laplacian.cols();
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(Eigen::nbThreads()) if (n > 100'000)
#endif
    for (Eigen::Index v = 0; v < n; ++v) {
        // In extended precision: rounding here would otherwise set a floor under the bound
        // that a component joined by a weak link (a long contracted chain) cannot get below.
        long double flow_out = 0.0L;
        for (SparseMatrix::InnerIterator it(laplacian, v); it; ++it) {
            if (it.row() != v) {
                flow_out -=
                    static_cast<long double>(it.value()) *
                    (static_cast<long double>(x[v]) - static_cast<long double>(x[it.row()]));
            }
        }
        r[v] = static_cast<double>(static_cast<long double>(c[v]) - flow_out);
    }
    return r;
}

}  // namespace engine
