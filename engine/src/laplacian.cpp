#include "laplacian.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "mean.hpp"
#include "parallel.hpp"

namespace engine {

WeightedGraph merge_arcs(std::size_t n, const std::vector<LocalArc>& arcs) {
    // Counting sort by row, then each row sorted and its repeats merged, instead of building
    // from triplets: no second copy of every entry is held (BENCHMARKS.md has the figures).
    // Arcs are counted and placed on several threads; the order in which a row receives its
    // entries does not matter, as every row is sorted next.
    const std::size_t entries = 2 * arcs.size();
    const auto m = static_cast<std::ptrdiff_t>(arcs.size());
    const auto rows_count = static_cast<std::ptrdiff_t>(n);
    std::vector<std::uint32_t> start(n + 1, 0);
    parallel_for(m, entries, [&](std::ptrdiff_t a) {
        const LocalArc& arc = arcs[static_cast<std::size_t>(a)];
        std::atomic_ref(start[arc.head + 1]).fetch_add(1, std::memory_order_relaxed);
        std::atomic_ref(start[arc.tail + 1]).fetch_add(1, std::memory_order_relaxed);
    });
    for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
    UnfilledVector<std::uint32_t> rows(start[n]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    parallel_for(m, entries, [&](std::ptrdiff_t a) {
        const LocalArc& arc = arcs[static_cast<std::size_t>(a)];
        rows[std::atomic_ref(fill[arc.head]).fetch_add(1, std::memory_order_relaxed)] = arc.tail;
        rows[std::atomic_ref(fill[arc.tail]).fetch_add(1, std::memory_order_relaxed)] = arc.head;
    });

    // Rows are sorted and counted apart, then written at their offsets: both passes split
    // over threads for large graphs.
    UnfilledVector<std::uint32_t> distinct(n);
    parallel_for(rows_count, entries, [&](std::ptrdiff_t row) {
        const auto v = static_cast<std::size_t>(row);
        std::sort(rows.begin() + start[v], rows.begin() + start[v + 1]);
        std::uint32_t count = 0;
        for (std::uint32_t p = start[v]; p < start[v + 1]; ++p) {
            count += p == start[v] || rows[p] != rows[p - 1];
        }
        distinct[v] = count;
    });
    WeightedGraph graph;
    graph.begin.resize(n + 1);
    for (std::size_t v = 0; v < n; ++v) graph.begin[v + 1] = graph.begin[v] + distinct[v];
    graph.neighbour.resize(graph.begin[n]);
    graph.conductance.resize(graph.begin[n]);
    parallel_for(rows_count, entries, [&](std::ptrdiff_t row) {
        const auto v = static_cast<std::size_t>(row);
        std::uint32_t out = graph.begin[v];
        for (std::uint32_t p = start[v]; p < start[v + 1]; ++p) {
            if (p == start[v] || rows[p] != rows[p - 1]) {
                graph.neighbour[out] = rows[p];
                graph.conductance[out++] = 1.0;
            } else {
                graph.conductance[out - 1] += 1.0;
            }
        }
    });
    return graph;
}

Inflow net_inflow(std::size_t n, const std::vector<LocalArc>& arcs) {
    Inflow inflow{std::vector<DoubleDouble>(n), std::vector<double>(n, 0.0)};
    // Each addition rounds by at most 2^-104 of the running sum, itself at most the sum of
    // the absolute flows so far; that sum is gathered in `rounding` and scaled at the end,
    // together with the number of additions.
    std::vector<std::uint32_t> additions(n, 0);
    for (const LocalArc& arc : arcs) {
        inflow.value[arc.head] = inflow.value[arc.head] + arc.flow;
        inflow.value[arc.tail] = inflow.value[arc.tail] + -arc.flow;
        inflow.rounding[arc.head] += std::fabs(arc.flow);
        inflow.rounding[arc.tail] += std::fabs(arc.flow);
        ++additions[arc.head];
        ++additions[arc.tail];
    }
    // 2^-100 rather than 2^-104: room for the rounding of this very estimate.
    const double unit = std::ldexp(1.0, -100);
    for (std::size_t v = 0; v < n; ++v) inflow.rounding[v] *= unit * additions[v];
    return inflow;
}

Eigen::VectorXd centred(const std::vector<long double>& values) {
    Eigen::VectorXd c(static_cast<Eigen::Index>(values.size()));
    const long double mean = mean_of<long double>(values);
    for (std::size_t v = 0; v < values.size(); ++v) {
        c[static_cast<Eigen::Index>(v)] = static_cast<double>(values[v] - mean);
    }
    return c;
}

SparseMatrix sparse_laplacian(const WeightedGraph& graph) {
    const auto n = static_cast<int>(graph.size());
    SparseMatrix laplacian(n, n);
    laplacian.resizeNonZeros(static_cast<Eigen::Index>(graph.neighbour.size()) + n);
    int* outer = laplacian.outerIndexPtr();
    int* inner = laplacian.innerIndexPtr();
    double* values = laplacian.valuePtr();
    // Every column holds its node's neighbours and its diagonal entry, so where each column
    // starts is known beforehand and the columns are filled on several threads.
    parallel_for(n, graph.neighbour.size(), [&](std::ptrdiff_t column) {
        const auto v = static_cast<int>(column);
        int entry = static_cast<int>(graph.begin[static_cast<std::size_t>(v)]) + v;
        outer[v] = entry;
        double degree = 0.0;
        bool diagonal_placed = false;
        int diagonal = 0;
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            const auto u = static_cast<int>(graph.neighbour[p]);
            if (!diagonal_placed && u > v) {
                diagonal = entry++;
                inner[diagonal] = v;
                diagonal_placed = true;
            }
            inner[entry] = u;
            values[entry++] = -graph.conductance[p];
            degree += graph.conductance[p];
        }
        if (!diagonal_placed) {
            diagonal = entry++;
            inner[diagonal] = v;
        }
        values[diagonal] = degree;
    });
    outer[n] = static_cast<int>(graph.neighbour.size()) + n;
    return laplacian;
}

Eigen::MatrixXd dense_laplacian(const WeightedGraph& graph) {
    const auto n = static_cast<Eigen::Index>(graph.size());
    Eigen::MatrixXd laplacian = Eigen::MatrixXd::Zero(n, n);
    for (Eigen::Index v = 0; v < n; ++v) {
        for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
            laplacian(v, graph.neighbour[p]) -= graph.conductance[p];
            laplacian(v, v) += graph.conductance[p];
        }
    }
    return laplacian;
}

}  // namespace engine
