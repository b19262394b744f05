#include "laplacian.hpp"

#include <algorithm>

namespace engine {

WeightedGraph merge_arcs(std::size_t n, const std::vector<LocalArc>& arcs) {
    // Counting sort by row, then each row sorted and its repeats merged: for a million nodes
    // this is about twice as fast as building from triplets, with half the peak memory.
    std::vector<std::uint32_t> start(n + 1, 0);
    for (const LocalArc& arc : arcs) {
        ++start[arc.head + 1];
        ++start[arc.tail + 1];
    }
    for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
    std::vector<std::uint32_t> rows(start[n]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const LocalArc& arc : arcs) {
        rows[fill[arc.head]++] = arc.tail;
        rows[fill[arc.tail]++] = arc.head;
    }

    WeightedGraph graph;
    graph.begin.resize(n + 1);
    graph.neighbour.reserve(rows.size());
    graph.conductance.reserve(rows.size());
    for (std::size_t v = 0; v < n; ++v) {
        auto first = rows.begin() + start[v];
        auto last = rows.begin() + start[v + 1];
        std::sort(first, last);
        for (auto it = first; it != last;) {
            auto run_end = std::find_if(it, last, [&](std::uint32_t r) { return r != *it; });
            graph.neighbour.push_back(*it);
            graph.conductance.push_back(static_cast<double>(run_end - it));
            it = run_end;
        }
        graph.begin[v + 1] = static_cast<std::uint32_t>(graph.neighbour.size());
    }
    return graph;
}

Eigen::VectorXd net_inflow(std::size_t n, const std::vector<LocalArc>& arcs) {
    Eigen::VectorXd c = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(n));
    for (const LocalArc& arc : arcs) {
        c[arc.head] += arc.flow;
        c[arc.tail] -= arc.flow;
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
    int entry = 0;
    for (int v = 0; v < n; ++v) {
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
    }
    outer[n] = entry;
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
