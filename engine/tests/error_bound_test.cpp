#include "../src/error_bound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "../src/laplacian.hpp"

namespace engine {
namespace {

using Matrix = std::vector<std::vector<long double>>;

// x* = L⁺c by brute force: the dense Laplacian with its last node grounded, solved by
// Gaussian elimination with partial pivoting in extended precision, then shifted to mean
// zero; c's mean is removed first, as the pseudo-inverse ignores it.
std::vector<long double> pseudo_inverse_solve(const WeightedGraph& graph,
                                              std::vector<long double> c) {
    const std::size_t n = graph.size();
    long double mean = 0.0L;
    for (long double value : c) mean += value / static_cast<long double>(n);
    for (long double& value : c) value -= mean;
    const std::size_t m = n - 1;
    Matrix a(m, std::vector<long double>(m + 1, 0.0L));
    for (std::size_t v = 0; v < m; ++v) {
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            a[v][v] += graph.conductance[p];
            if (graph.neighbour[p] < m) a[v][graph.neighbour[p]] -= graph.conductance[p];
        }
        a[v][m] = c[v];
    }
    for (std::size_t col = 0; col < m; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < m; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        }
        std::swap(a[col], a[pivot]);
        for (std::size_t row = col + 1; row < m; ++row) {
            const long double factor = a[row][col] / a[col][col];
            for (std::size_t k = col; k <= m; ++k) a[row][k] -= factor * a[col][k];
        }
    }
    std::vector<long double> x(n, 0.0L);
    for (std::size_t row = m; row-- > 0;) {
        long double sum = a[row][m];
        for (std::size_t k = row + 1; k < m; ++k) sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
    }
    long double shift = 0.0L;
    for (long double value : x) shift += value / static_cast<long double>(n);
    for (long double& value : x) value -= shift;
    return x;
}

// A connected random graph: a random tree plus extra arcs, some of them parallel.
std::vector<LocalArc> random_arcs(std::uint32_t n, std::mt19937_64& random) {
    std::vector<LocalArc> arcs;
    for (std::uint32_t v = 1; v < n; ++v) {
        arcs.push_back({v, static_cast<std::uint32_t>(random() % v), 0.0});
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        const auto a = static_cast<std::uint32_t>(random() % n);
        const auto b = static_cast<std::uint32_t>(random() % n);
        if (a != b) arcs.push_back({a, b, 0.0});
    }
    return arcs;
}

// For random potentials x and right-hand sides c, the bound from c − L·x covers the true
// largest difference of errors, also when the residual is handed over with a perturbation
// that its stated rounding covers.
TEST(ErrorBound, CoversTheErrorAgainstTheBruteForcePseudoInverse) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        const auto n = static_cast<std::uint32_t>(5 + trial);
        const WeightedGraph graph = merge_arcs(n, random_arcs(n, random));
        std::vector<long double> c(n);
        for (long double& entry : c) entry = 10.0 * value(random);
        const std::vector<long double> exact = pseudo_inverse_solve(graph, c);
        // Near answers (errors of 1e-3) and far ones (errors of order 1).
        const double spread = trial % 2 == 0 ? 1e-3 : 1.0;
        std::vector<long double> x(n);
        for (std::size_t v = 0; v < n; ++v) x[v] = exact[v] + spread * value(random);

        std::vector<long double> residual(n);
        for (std::size_t v = 0; v < n; ++v) {
            residual[v] = c[v];
            for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
                residual[v] -= graph.conductance[p] * (x[v] - x[graph.neighbour[p]]);
            }
        }
        long double worst = 0.0L;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                worst = std::max(worst, std::fabs((x[i] - exact[i]) - (x[j] - exact[j])));
            }
        }
        const ErrorBound bound(graph);
        Eigen::VectorXd plain(static_cast<Eigen::Index>(n));
        for (std::size_t v = 0; v < n; ++v) plain[v] = static_cast<double>(residual[v]);
        EXPECT_GE(bound(plain), static_cast<double>(worst) * (1 - 1e-9)) << trial;

        std::vector<long double> perturbed = residual;
        std::vector<double> rounding(n);
        for (std::size_t v = 0; v < n; ++v) {
            rounding[v] = spread * 1e-2;
            perturbed[v] += (v % 2 == 0 ? 1 : -1) * rounding[v];
        }
        EXPECT_GE(bound(perturbed, rounding), static_cast<double>(worst)) << trial;
    }
}

}  // namespace
}  // namespace engine
