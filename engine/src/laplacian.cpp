#include "laplacian.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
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

// Both ends of every arc, each as an entry of its node's row, put into buckets of
// neighbouring rows: a pass over the entries of one bucket then reads and writes its rows
// within the cache, where going through the arcs would reach every row at random. Within a
// bucket the entries keep the arcs' order, a head's before its tail's.
template <typename Value>
class EndBuckets {
  public:
    template <typename HeadValue, typename TailValue>
    EndBuckets(std::size_t n, std::span<const LocalArc> arcs, HeadValue head_value,
               TailValue tail_value)
        : n_(n),
          runs_(arcs.size(), 2 * arcs.size()),
          start_((n >> kShift) + 2, 0),
          entries_(2 * arcs.size()) {
        // Each run of arcs counts its entries per bucket and places them at offsets of its
        // own: bucket b's entries from run j follow those of the runs before it.
        const std::size_t buckets = start_.size() - 1;
        const std::size_t jobs = runs_.jobs();
        std::vector<std::uint32_t> place(jobs * buckets, 0);
        runs_.for_each([&](std::size_t job, std::size_t first, std::size_t last) {
            std::uint32_t* count = place.data() + job * buckets;
            for (std::size_t a = first; a < last; ++a) {
                ++count[arcs[a].head >> kShift];
                ++count[arcs[a].tail >> kShift];
            }
        });
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            std::uint32_t next = start_[bucket];
            for (std::size_t job = 0; job < jobs; ++job) {
                const std::uint32_t count = place[job * buckets + bucket];
                place[job * buckets + bucket] = next;
                next += count;
            }
            start_[bucket + 1] = next;
        }
        runs_.for_each([&](std::size_t job, std::size_t first, std::size_t last) {
            std::uint32_t* next = place.data() + job * buckets;
            for (std::size_t a = first; a < last; ++a) {
                const LocalArc& arc = arcs[a];
                entries_[next[arc.head >> kShift]++] = {arc.head, head_value(arc)};
                entries_[next[arc.tail >> kShift]++] = {arc.tail, tail_value(arc)};
            }
        });
    }

    // Calls body(low, high, first, last, counts) for every bucket, the buckets shared among
    // the jobs: its rows are low .. high − 1, its entries first .. last − 1, and `counts` is
    // the job's scratch of one counter per row of a bucket.
    template <typename Body>
    void for_each(Body&& body) const {
        runs_.share(start_.size() - 1, [&](auto&& buckets) {
            std::vector<std::uint32_t> counts(std::min(n_, kRows));
            for (const std::size_t bucket : buckets) {
                const std::size_t low = bucket << kShift;
                body(low, std::min(n_, low + kRows), start_[bucket], start_[bucket + 1], counts);
            }
        });
    }

    // An entry: its row, and what it holds.
    const std::pair<std::uint32_t, Value>& operator[](std::uint32_t entry) const {
        return entries_[entry];
    }

  private:
    static constexpr unsigned kShift = 11;
    static constexpr std::size_t kRows = std::size_t{1} << kShift;

    std::size_t n_;
    Runs runs_;
    std::vector<std::uint32_t> start_;
    UnfilledVector<std::pair<std::uint32_t, Value>> entries_;
};

}  // namespace

WeightedGraph merge_arcs(std::size_t n, std::span<const LocalArc> arcs) {
    // Each row's entries gathered, then the row sorted and its repeats merged, instead of
    // building from triplets (docs/benchmark-history.md has the figures).
    const std::size_t entries = 2 * arcs.size();
    const EndBuckets<std::uint32_t> ends(
        n, arcs, [](const LocalArc& arc) { return arc.tail; },
        [](const LocalArc& arc) { return arc.head; });
    // Each bucket's rows take the same places in `rows` as the bucket's entries in `ends`;
    // each row is then sorted and its distinct neighbours counted.
    UnfilledVector<std::uint32_t> start(n + 1);
    start[n] = static_cast<std::uint32_t>(entries);
    UnfilledVector<std::uint32_t> rows(entries);
    UnfilledVector<std::uint32_t> distinct(n);
    ends.for_each([&](std::size_t low, std::size_t high, std::uint32_t first, std::uint32_t last,
                      std::vector<std::uint32_t>& fill) {
        std::fill(fill.begin(), fill.begin() + static_cast<std::ptrdiff_t>(high - low), 0U);
        for (std::uint32_t e = first; e < last; ++e) ++fill[ends[e].first - low];
        std::uint32_t next = first;
        for (std::size_t v = low; v < high; ++v) {
            start[v] = next;
            next += fill[v - low];
            fill[v - low] = start[v];
        }
        for (std::uint32_t e = first; e < last; ++e) {
            rows[fill[ends[e].first - low]++] = ends[e].second;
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

Inflow net_inflow(std::size_t n, std::span<const LocalArc> arcs) {
    Inflow inflow{std::vector<DoubleDouble>(n), std::vector<double>(n, 0.0)};
    // Each addition rounds by at most 2^-104 of the running sum, itself at most the sum of
    // the absolute flows so far; that sum is gathered in `rounding` and scaled at the end,
    // together with the number of additions. Each node's flows are added in the arcs' order,
    // whatever the number of jobs: the arcs are taken in rounds of consecutive arcs, so that
    // the buckets of one round at a time are held, and each round's in its arcs' order.
    std::vector<std::uint32_t> additions(n, 0);
    constexpr std::size_t kArcsPerRound = std::size_t{1} << 21;
    const std::size_t rounds = (arcs.size() + kArcsPerRound - 1) / kArcsPerRound;
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::span<const LocalArc> some(arcs.data() + arcs.size() * round / rounds,
                                             arcs.data() + arcs.size() * (round + 1) / rounds);
        const EndBuckets<double> ends(
            n, some, [](const LocalArc& arc) { return arc.flow; },
            [](const LocalArc& arc) { return -arc.flow; });
        ends.for_each([&](std::size_t /*low*/, std::size_t /*high*/, std::uint32_t first,
                          std::uint32_t last, std::vector<std::uint32_t>& /*counts*/) {
            for (std::uint32_t e = first; e < last; ++e) {
                const auto [v, flow] = ends[e];
                inflow.value[v] = inflow.value[v] + flow;
                inflow.rounding[v] += std::fabs(flow);
                ++additions[v];
            }
        });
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
