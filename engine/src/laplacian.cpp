#include "laplacian.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "mean.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

// Sorts a short range by insertion, which beats a general sort on the few entries of a
// typical row.
void sort_row(std::uint32_t* first, std::uint32_t* last) {
    constexpr std::ptrdiff_t kShortRow = 32;
    if (last - first > kShortRow) {
        std::sort(first, last);
        return;
    }
    for (std::uint32_t* next = first + 1; next < last; ++next) {
        const std::uint32_t value = *next;
        std::uint32_t* place = next;
        for (; place > first && *(place - 1) > value; --place) *place = *(place - 1);
        *place = value;
    }
}

}  // namespace

WeightedGraph merge_arcs(std::size_t n, const std::vector<LocalArc>& arcs) {
    // Each row's entries gathered, then the row sorted and its repeats merged, instead of
    // building from triplets (BENCHMARKS.md has the figures). Placing every entry straight at
    // its row would write all over the rows at random, nearly every write a cache miss: the
    // entries are first put into buckets of neighbouring rows, which fill in order, and each
    // bucket is then laid out into its rows within the cache. The arcs are cut into one run
    // per job, and each job counts and places its run's entries at offsets of its own.
    const std::size_t entries = 2 * arcs.size();
    constexpr unsigned kBucketShift = 11;
    const std::size_t buckets = (n >> kBucketShift) + 1;
    const auto jobs =
        static_cast<std::size_t>(threads_for(entries, kEntriesPerThread, Sharing::lock_step));
    const auto run = [&](std::size_t job) {
        return std::pair{arcs.size() * job / jobs, arcs.size() * (job + 1) / jobs};
    };
    // Bucket b's entries from job j follow those of the jobs before it.
    std::vector<std::uint32_t> place(jobs * buckets, 0);
    run_jobs(jobs, [&](std::size_t job) {
        std::uint32_t* count = place.data() + job * buckets;
        const auto [first, last] = run(job);
        for (std::size_t a = first; a < last; ++a) {
            ++count[arcs[a].head >> kBucketShift];
            ++count[arcs[a].tail >> kBucketShift];
        }
    });
    std::vector<std::uint32_t> bucket_start(buckets + 1, 0);
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        std::uint32_t next = bucket_start[bucket];
        for (std::size_t job = 0; job < jobs; ++job) {
            const std::uint32_t count = place[job * buckets + bucket];
            place[job * buckets + bucket] = next;
            next += count;
        }
        bucket_start[bucket + 1] = next;
    }
    // An entry: its row, and the neighbour it names.
    UnfilledVector<std::pair<std::uint32_t, std::uint32_t>> bucketed(entries);
    run_jobs(jobs, [&](std::size_t job) {
        std::uint32_t* next = place.data() + job * buckets;
        const auto [first, last] = run(job);
        for (std::size_t a = first; a < last; ++a) {
            const LocalArc& arc = arcs[a];
            bucketed[next[arc.head >> kBucketShift]++] = {arc.head, arc.tail};
            bucketed[next[arc.tail >> kBucketShift]++] = {arc.tail, arc.head};
        }
    });
    // Each bucket's rows take the same places in `rows` as the bucket's entries in
    // `bucketed`; each row is then sorted and its distinct neighbours counted.
    UnfilledVector<std::uint32_t> start(n + 1);
    start[n] = static_cast<std::uint32_t>(entries);
    UnfilledVector<std::uint32_t> rows(entries);
    UnfilledVector<std::uint32_t> distinct(n);
    run_jobs(jobs, [&](std::size_t job) {
        std::vector<std::uint32_t> fill(std::min(n, std::size_t{1} << kBucketShift));
        for (std::size_t bucket = job; bucket < buckets; bucket += jobs) {
            const std::size_t low = bucket << kBucketShift;
            const std::size_t high = std::min(n, low + fill.size());
            std::fill(fill.begin(), fill.begin() + static_cast<std::ptrdiff_t>(high - low), 0U);
            for (std::uint32_t e = bucket_start[bucket]; e < bucket_start[bucket + 1]; ++e) {
                ++fill[bucketed[e].first - low];
            }
            std::uint32_t next = bucket_start[bucket];
            for (std::size_t v = low; v < high; ++v) {
                start[v] = next;
                next += fill[v - low];
                fill[v - low] = start[v];
            }
            for (std::uint32_t e = bucket_start[bucket]; e < bucket_start[bucket + 1]; ++e) {
                rows[fill[bucketed[e].first - low]++] = bucketed[e].second;
            }
            for (std::size_t v = low; v < high; ++v) {
                const std::uint32_t end = fill[v - low];
                sort_row(rows.data() + start[v], rows.data() + end);
                std::uint32_t count = 0;
                for (std::uint32_t p = start[v]; p < end; ++p) {
                    count += p == start[v] || rows[p] != rows[p - 1];
                }
                distinct[v] = count;
            }
        }
    });
    WeightedGraph graph;
    graph.begin.resize(n + 1);
    for (std::size_t v = 0; v < n; ++v) graph.begin[v + 1] = graph.begin[v] + distinct[v];
    graph.neighbour.resize(graph.begin[n]);
    graph.conductance.resize(graph.begin[n]);
    parallel_for(static_cast<std::ptrdiff_t>(n), entries, [&](std::ptrdiff_t row) {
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
