#include "reduction.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "parallel.hpp"

namespace engine {

namespace {

constexpr std::uint32_t kCut = UINT32_MAX;

// The adjacency rows while nodes are eliminated. Each entry knows the position of the same
// arc in the other node's row (its mirror), so contracting a chain rewrites the two entries
// in place instead of searching a neighbour's row.
class Eliminator {
  public:
    explicit Eliminator(WeightedGraph& graph)
        : graph_(graph),
          end_(graph.begin.begin() + 1, graph.begin.end()),
          mirror_(graph.neighbour.size()),
          degree_(graph.size()),
          alive_(graph.size(), 1),
          rewritten_(graph.size(), 0) {
        // Rows are sorted and name each neighbour once, so a mirror is found by bisecting
        // the neighbour's row, independently for every row.
        const auto n = static_cast<std::ptrdiff_t>(graph.size());
        parallel_for(n, graph.neighbour.size(), [&](std::ptrdiff_t row) {
            const auto v = static_cast<std::uint32_t>(row);
            degree_[v] = graph.begin[v + 1] - graph.begin[v];
            for (std::uint32_t p = graph.begin[v]; p < graph.begin[v + 1]; ++p) {
                const std::uint32_t u = graph.neighbour[p];
                const auto first = graph.neighbour.begin() + graph.begin[u];
                const auto found =
                    std::lower_bound(first, first + (graph.begin[u + 1] - graph.begin[u]), v);
                mirror_[p] = static_cast<std::uint32_t>(found - graph.neighbour.begin());
            }
        });
    }

    bool live(std::uint32_t p) const {
        return graph_.neighbour[p] != kCut && alive_[graph_.neighbour[p]];
    }

    // Moves the live entries of row v to its front, keeping the mirrors right, so rows that
    // lost most of their neighbours are cheap to scan again.
    void compact(std::uint32_t v) {
        std::uint32_t to = graph_.begin[v];
        for (std::uint32_t p = graph_.begin[v]; p < end_[v]; ++p) {
            if (!live(p)) continue;
            if (p != to) {
                graph_.neighbour[to] = graph_.neighbour[p];
                graph_.conductance[to] = graph_.conductance[p];
                mirror_[to] = mirror_[p];
                mirror_[mirror_[p]] = to;
            }
            ++to;
        }
        end_[v] = to;
    }

    std::uint32_t degree(std::uint32_t v) const { return degree_[v]; }
    bool alive(std::uint32_t v) const { return alive_[v] != 0; }
    std::uint32_t neighbour(std::uint32_t p) const { return graph_.neighbour[p]; }
    double conductance(std::uint32_t p) const { return graph_.conductance[p]; }

    // The positions of v's live entries (at most two are asked for).
    std::pair<std::uint32_t, std::uint32_t> two_entries(std::uint32_t v) {
        compact(v);
        const std::uint32_t first = graph_.begin[v];
        return {first, end_[v] > first + 1 ? first + 1 : kCut};
    }

    // v leaves; each of its neighbours loses one entry per arc to it.
    void remove_hanging(std::uint32_t v, std::uint32_t u, std::uint32_t entries) {
        alive_[v] = 0;
        degree_[u] -= entries;
    }

    // v, joined to u by entry a and to w by entry b, is replaced by an arc u–w of
    // conductance g. Returns whether u and w were already neighbours (the arcs then merge).
    bool contract(std::uint32_t v, std::uint32_t a, std::uint32_t b, double g) {
        const std::uint32_t u = graph_.neighbour[a], w = graph_.neighbour[b];
        // A parallel arc matters only where merging it can bring a node down to two
        // neighbours; searching the rows of well-connected nodes would cost more than it gives.
        const bool from_u = degree_[u] <= degree_[w];
        const std::uint32_t side = from_u ? u : w, other = from_u ? w : u;
        const bool search = degree_[side] <= 3;
        // Compacting moves entries, so it comes before their positions are taken, and while v
        // is alive, so that the entries naming v stay.
        if (search) compact(side);
        const std::uint32_t in_u = mirror_[a], in_w = mirror_[b];
        graph_.neighbour[in_u] = w;
        graph_.conductance[in_u] = g;
        mirror_[in_u] = in_w;
        graph_.neighbour[in_w] = u;
        graph_.conductance[in_w] = g;
        mirror_[in_w] = in_u;
        alive_[v] = 0;
        rewritten_[u] = rewritten_[w] = 1;
        if (!search) return false;
        const std::uint32_t fresh = from_u ? in_u : in_w;
        for (std::uint32_t p = graph_.begin[side]; p < end_[side]; ++p) {
            if (p == fresh || graph_.neighbour[p] != other) continue;
            graph_.conductance[p] += g;
            graph_.conductance[mirror_[p]] += g;
            graph_.neighbour[fresh] = kCut;
            graph_.neighbour[mirror_[fresh]] = kCut;
            --degree_[u];
            --degree_[w];
            return true;
        }
        return false;
    }

    // The live part of every remaining row, renumbered, sorted and merged; `nodes` lists the
    // remaining nodes in their new order. Rows are sized, then written, on several threads.
    WeightedGraph remaining(const std::vector<std::uint32_t>& number,
                            const std::vector<std::uint32_t>& nodes) const {
        const auto size = static_cast<std::ptrdiff_t>(nodes.size());
        // Calls visit(k, row) for every remaining node k, with a row buffer per thread.
        auto for_each_node = [&](auto&& visit) {
            parallel_for_with<Row>(size, graph_.neighbour.size(), [&](std::ptrdiff_t k, Row& row) {
                visit(static_cast<std::size_t>(k), row);
            });
        };
        WeightedGraph core;
        core.begin.assign(nodes.size() + 1, 0);
        for_each_node(
            [&](std::size_t k, Row& row) { core.begin[k + 1] = row_size(nodes[k], number, row); });
        for (std::size_t k = 0; k < nodes.size(); ++k) core.begin[k + 1] += core.begin[k];
        core.neighbour.resize(core.begin.back());
        core.conductance.resize(core.begin.back());
        for_each_node([&](std::size_t k, Row& row) {
            gather(nodes[k], number, row);
            std::uint32_t out = core.begin[k];
            for (const auto& [u, g] : row) {
                core.neighbour[out] = u;
                core.conductance[out++] = g;
            }
        });
        return core;
    }

  private:
    using Row = std::vector<std::pair<std::uint32_t, double>>;

    // The live entries of row v, renumbered; sorted and merged when a contraction rewrote
    // the row (numbering keeps the order, so an untouched row stays sorted).
    void gather(std::uint32_t v, const std::vector<std::uint32_t>& number, Row& row) const {
        row.clear();
        for (std::uint32_t p = graph_.begin[v]; p < end_[v]; ++p) {
            if (live(p)) row.emplace_back(number[graph_.neighbour[p]], graph_.conductance[p]);
        }
        if (!rewritten_[v]) return;
        std::sort(row.begin(), row.end());
        std::size_t out = 0;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (out > 0 && row[out - 1].first == row[k].first) {
                row[out - 1].second += row[k].second;
            } else {
                row[out++] = row[k];
            }
        }
        row.resize(out);
    }

    std::uint32_t row_size(std::uint32_t v, const std::vector<std::uint32_t>& number,
                           Row& row) const {
        if (rewritten_[v]) {
            gather(v, number, row);
            return static_cast<std::uint32_t>(row.size());
        }
        std::uint32_t count = 0;
        for (std::uint32_t p = graph_.begin[v]; p < end_[v]; ++p) count += live(p);
        return count;
    }

    WeightedGraph& graph_;
    std::vector<std::uint32_t> end_;
    std::vector<std::uint32_t> mirror_;
    std::vector<std::uint32_t> degree_;
    std::vector<char> alive_;
    // Rows holding an entry rewritten by a contraction: no longer sorted.
    std::vector<char> rewritten_;
};

}  // namespace

bool Reduction::worthwhile(const WeightedGraph& graph) {
    // Eliminating copies the graph and gives the solve a second tree to grow: where only a
    // few nodes would go (a well-mixed graph), the core is solved whole instead.
    constexpr double kWorthwhileShare = 0.02;
    if (graph.size() < 2) return false;
    std::size_t low = 0;
    for (std::size_t v = 0; v < graph.size(); ++v) low += graph.begin[v + 1] - graph.begin[v] <= 2;
    return static_cast<double>(low) >= kWorthwhileShare * static_cast<double>(graph.size());
}

Reduction::Reduction(WeightedGraph graph) : size_(graph.size()) {
    // Hanging nodes go first: their elimination needs no arithmetic on conductances, so
    // paths and trees come out exact; chains are contracted when no hanging node is left.
    std::vector<std::uint32_t> hanging, chained;
    auto push_if_low = [&](std::uint32_t v, std::uint32_t degree) {
        if (degree == 1) hanging.push_back(v);
        if (degree == 2) chained.push_back(v);
    };
    for (std::uint32_t v = 0; v < size_; ++v) push_if_low(v, graph.begin[v + 1] - graph.begin[v]);

    Eliminator rows(graph);
    std::size_t remaining = size_;
    while ((!hanging.empty() || !chained.empty()) && remaining > 1) {
        std::vector<std::uint32_t>& from = hanging.empty() ? chained : hanging;
        const std::uint32_t v = from.back();
        from.pop_back();
        if (!rows.alive(v) || rows.degree(v) == 0 || rows.degree(v) > 2) continue;
        const auto [a, b] = rows.two_entries(v);
        const std::uint32_t u = rows.neighbour(a);
        --remaining;
        if (b == kCut || rows.neighbour(b) == u) {
            // One neighbour, possibly through two arcs that a contraction made parallel.
            const double g = rows.conductance(a) + (b == kCut ? 0.0 : rows.conductance(b));
            steps_.push_back(Step{v, u, kNone, g, 0.0});
            rows.remove_hanging(v, u, b == kCut ? 1 : 2);
            push_if_low(u, rows.degree(u));
            continue;
        }
        const std::uint32_t w = rows.neighbour(b);
        const double gu = rows.conductance(a), gw = rows.conductance(b);
        steps_.push_back(Step{v, u, w, gu, gw});
        // Summed as resistances: along a chain of unit arcs these are whole numbers, so the
        // series conductance is rounded once instead of once per contracted node.
        if (rows.contract(v, a, b, 1.0 / (1.0 / gu + 1.0 / gw))) {
            push_if_low(u, rows.degree(u));
            push_if_low(w, rows.degree(w));
        }
    }

    std::vector<std::uint32_t> number(size_, kNone);
    for (std::uint32_t v = 0; v < size_; ++v) {
        if (rows.alive(v)) {
            number[v] = static_cast<std::uint32_t>(core_nodes_.size());
            core_nodes_.push_back(v);
        }
    }
    core_ = rows.remaining(number, core_nodes_);
}

Eigen::VectorXd Reduction::core_right_side(std::vector<long double> rhs,
                                           std::vector<double>& passed) const {
    passed.resize(steps_.size());
    for (std::size_t s = 0; s < steps_.size(); ++s) {
        const Step& step = steps_[s];
        const long double c = rhs[step.node];
        passed[s] = static_cast<double>(c);
        if (step.second == kNone) {
            rhs[step.first] += c;
            continue;
        }
        const long double total =
            static_cast<long double>(step.first_conductance) + step.second_conductance;
        rhs[step.first] += step.first_conductance / total * c;
        rhs[step.second] += step.second_conductance / total * c;
    }
    std::vector<long double> core(core_nodes_.size());
    for (std::size_t k = 0; k < core_nodes_.size(); ++k) core[k] = rhs[core_nodes_[k]];
    return centred(core);
}

std::vector<DoubleDouble> Reduction::expand(const Eigen::VectorXd& core_potentials,
                                            const std::vector<double>& passed) const {
    std::vector<DoubleDouble> x(size_);
    for (std::size_t k = 0; k < core_nodes_.size(); ++k) {
        x[core_nodes_[k]] = DoubleDouble{core_potentials[static_cast<Eigen::Index>(k)], 0.0};
    }
    // In reverse order every neighbour of an eliminated node is already known. Written as
    // x_u plus a difference, the difference in doubles: it is small where x_u is large.
    for (std::size_t s = steps_.size(); s-- > 0;) {
        const Step& step = steps_[s];
        const DoubleDouble xu = x[step.first];
        const double pull =
            step.second == kNone ? 0.0 : step.second_conductance * (x[step.second] - xu).hi;
        x[step.node] = xu + (pull + passed[s]) / (step.first_conductance + step.second_conductance);
    }
    return x;
}

}  // namespace engine
