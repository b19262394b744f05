#include "engine/potentials.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "component_arcs.hpp"
#include "engine/components.hpp"
#include "engine/messages.hpp"
#include "engine/report.hpp"
#include "engine/solver.hpp"
#include "laplacian.hpp"
#include "local_index.hpp"
#include "my/numbers.hpp"
#include "parallel.hpp"
#include "stretch_potential.hpp"
#include "unfilled_vector.hpp"

namespace engine {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

void turn_negative_arcs(Graph& graph) {
    std::vector<Arc>& arcs = graph.arcs;
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), arcs.size(), [&](std::ptrdiff_t a) {
        Arc& arc = arcs[static_cast<std::size_t>(a)];
        arc = turned(arc);
    });
}

// The fitted flows x_head − x_tail, in arc order, on several threads for a large component.
UnfilledVector<double> fitted_flows(std::span<const LocalArc> arcs, const std::vector<double>& x) {
    UnfilledVector<double> fitted(arcs.size());
    parallel_for(static_cast<std::ptrdiff_t>(arcs.size()), 2 * arcs.size(), [&](std::ptrdiff_t a) {
        const LocalArc& arc = arcs[static_cast<std::size_t>(a)];
        fitted[static_cast<std::size_t>(a)] = x[arc.head] - x[arc.tail];
    });
    return fitted;
}

// Degrees between the observed flows and the fitted ones, to 2 decimals; not a number when
// either is all zeros. The sums are added in arc order.
double fit_angle(std::span<const LocalArc> arcs, const UnfilledVector<double>& fitted) {
    double dot = 0.0, bb = 0.0, ff = 0.0;
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        const double b = arcs[k].flow;
        const double f = fitted[k];
        dot += b * f;
        bb += b * b;
        ff += f * f;
    }
    double cosine = dot / (std::sqrt(bb) * std::sqrt(ff));
    if (cosine > 1.0) cosine = 1.0;
    return std::round(std::acos(cosine) * kDegreesPerRadian * 100.0) / 100.0;
}

// The largest potential of a component, or with `smallest` the smallest; not-a-number
// potentials are skipped, and none that is a number gives an infinity.
double extreme_potential(const std::vector<double>& potentials, bool smallest) {
    const double sign = smallest ? -1.0 : 1.0;
    double extreme = -sign * std::numeric_limits<double>::infinity();
    for (const double potential : potentials) {
        if (sign * potential > sign * extreme) extreme = potential;
    }
    return extreme;
}

// A power costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerPower = 16;
// Writing a node's four values costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerNode = 4;

// base^(p − shift) of every potential, on several threads for a large component.
UnfilledVector<double> shifted_powers(const std::vector<double>& potentials, double base,
                                      double shift) {
    UnfilledVector<double> powers(potentials.size());
    parallel_for(static_cast<std::ptrdiff_t>(powers.size()), kEntriesPerPower * powers.size(),
                 [&](std::ptrdiff_t k) {
                     const auto v = static_cast<std::size_t>(k);
                     powers[v] = std::pow(base, potentials[v] - shift);
                 });
    return powers;
}

// Every sum is added up in node order.
double sum_of(const UnfilledVector<double>& values) {
    double total = 0.0;
    for (double value : values) total += value;
    return total;
}

// Writes each node's potential x and its rest, and the weights β^p / Σ β^p and their
// logarithms, into node_at(0) .. node_at(n − 1). Both are taken from powers shifted by the
// potential whose power is the greatest (the largest potential, or the smallest for a base
// between 0 and 1): that power is 1, no power overflows and the sum is at least 1, so the
// weights and log weights stay finite where β^p itself overflows.
template <typename NodeAt>
void set_node_values(std::size_t n, const NodeAt& node_at, const std::vector<double>& x,
                     const std::vector<double>& rests, double base) {
    const double shift = extreme_potential(x, base > 0.0 && base < 1.0);
    const UnfilledVector<double> powers = shifted_powers(x, base, shift);
    const double total = sum_of(powers);
    const double log_total = std::log(total);
    const double log_base = std::log(base);
    parallel_for(static_cast<std::ptrdiff_t>(n), kEntriesPerNode * n, [&](std::ptrdiff_t v) {
        const auto k = static_cast<std::size_t>(v);
        Node& node = node_at(k);
        node.potential = x[k];
        node.potential_rest = rests[k];
        node.log_weight = log_base * (x[k] - shift) - log_total;
        node.weight = powers[k] / total;
    });
}

// The arcs turned as they are solved and put in local numbering by `columns`.
tl::expected<std::vector<LocalArc>, std::string> local_arcs(const LocalIndex& columns,
                                                            const std::vector<Arc>& arcs) {
    std::vector<LocalArc> local(arcs.size());
    if (auto numbered = number_arcs(columns, arcs, local); !numbered) {
        return tl::unexpected(std::move(numbered.error()));
    }
    return local;
}

// The arc flows and the fitted flows, in arc order.
OrdinalInconsistency fit_data(std::span<const LocalArc> local,
                              const UnfilledVector<double>& fitted) {
    OrdinalInconsistency fit;
    const auto m = static_cast<std::ptrdiff_t>(local.size());
    fit.flows.resize(local.size());
    parallel_for(m, local.size(), [&](std::ptrdiff_t a) {
        const auto k = static_cast<std::size_t>(a);
        fit.flows[k] = local[k].flow;
    });
    fit.projections.assign(fitted.begin(), fitted.end());
    return fit;
}

SpanningTree tree_with_chords(std::span<const Node> nodes, const std::vector<Arc>& arcs) {
    SpanningTree tree = set_spanning_tree(nodes, arcs);
    set_inconsistency(tree);
    return tree;
}

// The tree of a large component is built on a thread of its own while the component is
// solved: it reads only the arcs and the nodes' global indices, which the solve leaves as
// they are, and on a large component the search is long enough to be worth overlapping
// (docs/benchmark-history.md has its time on a million nodes).
auto start_tree(std::span<const Node> nodes, const std::vector<Arc>& arcs) {
    return alongside(arcs.size() >= kArcsWorthAThread,
                     [nodes, &arcs] { return tree_with_chords(nodes, arcs); });
}

// Whether a solve succeeded, or the message of its failure.
using Solved = tl::expected<void, std::string>;

// The potentials of a component of n nodes from its arcs in local numbering, exact to their
// printed decimals and, before their rounding to doubles, within `unrounded_tolerance`, with
// the bound they reached there in `reached`; the fit data is made only when asked for
// (`fit`). The values are written into node_at(0) .. node_at(n − 1), and the fit angle
// returned; a failure gives the solver's reason.
template <typename NodeAt>
tl::expected<double, std::string> solve_into(std::size_t n, const NodeAt& node_at,
                                             std::span<const LocalArc> local,
                                             const GraphCosmetics& cosmetics,
                                             double unrounded_tolerance, double& reached,
                                             OrdinalInconsistency* fit) {
    SolveOptions options;
    options.tolerance = potential_tolerance(cosmetics.base);
    options.unrounded_tolerance = unrounded_tolerance;
    auto solved = solve_component(n, local, options);
    if (!solved) return tl::unexpected(std::move(solved.error()));
    reached = solved->unrounded_bound;
    const std::vector<double>& x = solved->potentials;
    const UnfilledVector<double> fitted = fitted_flows(local, x);
    if (fit) *fit = fit_data(local, fitted);
    // The angle's sums are added in arc order on one thread: for a large component they
    // run alongside the nodes' values.
    auto angle = alongside(local.size() >= kArcsWorthAThread,
                           [&local, &fitted] { return fit_angle(local, fitted); });
    set_node_values(n, node_at, x, solved->rests, cosmetics.base);
    return angle.get();
}

// The same for a sub-graph whose nodes are `nodes` (its own or the full graph's), with its
// fit angle in its inc_angles and its values copied to the full graph's nodes.
Solved solve_within(Graph& sub, std::span<Node> nodes, const std::vector<LocalArc>& local,
                    Graph& full, const GraphCosmetics& cosmetics, double unrounded_tolerance,
                    double& reached, OrdinalInconsistency* fit) {
    const auto node_at = [nodes](std::size_t k) -> Node& { return nodes[k]; };
    const auto angle =
        solve_into(nodes.size(), node_at, local, cosmetics, unrounded_tolerance, reached, fit);
    if (!angle) return tl::unexpected(fmt::format("{}: {}", sub.name, angle.error()));
    sub.inc_angles[0] = *angle;
    if (nodes.data() == full.nodes.data()) return {};

    // Values go back by the node's global index: names may repeat in a graph.
    for (const Node& node : nodes) {
        if (node.idx >= full.nodes.size() || full.nodes[node.idx].idx != node.idx) {
            return tl::unexpected(fmt::format(kNodeNotFound, node.idx));
        }
        Node& target = full.nodes[node.idx];
        target.potential = node.potential;
        target.potential_rest = node.potential_rest;
        target.weight = node.weight;
        target.log_weight = node.log_weight;
    }
    return {};
}

// The same from the component's own arcs, put in local numbering by `columns` for this
// solve only.
tl::expected<OrdinalInconsistency, std::string> solve_arcs_within(
    Graph& sub, std::span<Node> nodes, const LocalIndex& columns, Graph& full,
    const GraphCosmetics& cosmetics, double unrounded_tolerance, double& reached) {
    const auto local = local_arcs(columns, sub.arcs);
    if (!local) return tl::unexpected(local.error());
    OrdinalInconsistency fit;
    auto solved =
        solve_within(sub, nodes, *local, full, cosmetics, unrounded_tolerance, reached, &fit);
    if (!solved) return tl::unexpected(std::move(solved.error()));
    return fit;
}

// A displayed value is printed exactly while its exact value lies within the printed value's
// last unit, widened by kPrintedError on each side (a value that close to a rounding boundary
// is forgiven, as for every printed potential). What is left of that margin once the value's
// rounding to a double and the stretch's own arithmetic are taken off, or nothing when the
// value as computed is already outside it: the double cannot hold its printed decimals.
std::optional<long double> printed_margin(const PotentialStretch& stretch, const Node& node) {
    const long double value = stretch.unrounded(node);
    std::string text;
    append_four_decimals(text, static_cast<double>(value), 0);
    long double printed = 0.0L;
    std::from_chars(text.data(), text.data() + text.size(), printed);
    constexpr long double kHalfUnit = 0.5e-4L;
    // Reading the printed decimals and subtracting round by at most 2^-64 of them each.
    const long double reading = std::ldexp(std::fabs(printed), -63);
    const long double margin = kHalfUnit + kPrintedError - std::fabs(value - printed) -
                               stretch.own_rounding(node) - reading;
    if (!(margin > 0.0L)) return std::nullopt;
    return margin;
}

// Gives the vector's memory back, which clear() would keep.
template <typename T>
void drop(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

// Whether the k-th node of a graph whose one component holds every node is the node of
// global index k, for every k: read from the active list, which holds every node's idx in
// node order, instead of from the nodes' records.
bool numbered_by_position(const Graph& graph) {
    const std::vector<std::size_t>& active = graph.active;
    if (active.size() != graph.nodes.size()) return false;
    for (std::size_t k = 0; k < active.size(); ++k) {
        if (active[k] != k) return false;
    }
    return true;
}

// The sub-graphs of the components to solve, in component order (the k-th sub-graph is
// solved_components(graph)[k]). A component of every node holds the graph's own arcs while
// it lives, instead of a copy of them, and gives them back after: for the largest graphs
// they are most of their memory. Its nodes are the graph's own as well when each node's idx
// is its position (a graph read from a file): the solve writes its values in place, and the
// local numbering is the identity.
class ComponentGraphs {
  public:
    explicit ComponentGraphs(Graph& graph) : graph_(graph) {
        const auto& components = graph.components;
        lent_ = components.size() == 1 && graph.nodes.size() >= 2 &&
                components.front().size() == graph.nodes.size();
        if (!lent_) {
            subs_ = restrict_to_components(graph);
            return;
        }
        nodes_lent_ = numbered_by_position(graph);
        Graph sub;
        sub.name = graph.name;
        if (!nodes_lent_) sub.nodes = graph.nodes;
        sub.arcs = std::move(graph.arcs);
        subs_.push_back(ComponentGraph{0, std::move(sub)});
    }
    ~ComponentGraphs() {
        if (lent_) graph_.arcs = std::move(subs_.front().graph.arcs);
    }
    ComponentGraphs(const ComponentGraphs&) = delete;
    ComponentGraphs& operator=(const ComponentGraphs&) = delete;

    std::size_t size() const { return subs_.size(); }
    ComponentGraph& operator[](std::size_t k) { return subs_[k]; }
    // The k-th component's nodes, where its solve writes their values.
    std::span<Node> nodes(std::size_t k) {
        return nodes_lent_ ? std::span<Node>(graph_.nodes) : std::span<Node>(subs_[k].graph.nodes);
    }
    // The local numbering of the k-th component's nodes.
    LocalIndex columns(std::size_t k) {
        return nodes_lent_ ? LocalIndex::identity(graph_.nodes.size()) : LocalIndex(nodes(k));
    }

  private:
    Graph& graph_;
    bool lent_ = false;
    bool nodes_lent_ = false;
    std::vector<ComponentGraph> subs_;
};

// The name of component `number` in a failure's message.
std::string component_name(const Graph& graph, std::size_t number) {
    return fmt::format("Comp_{} of '{}'", number + 1, graph.name);
}

// What the displayed potentials leave for the error of the potentials before their rounding
// to doubles, or the place in `numbers` of a component one of whose displayed values a double
// cannot hold. Errors of at most ε in p, lo and hi move (p − lo)·s + x1 (slope s = (x2 −
// x1)/(hi − lo)) by at most |s|·2ε + |s|·((p − lo)/(hi − lo))·2ε ≤ 4|s|ε, which each node's
// margin must cover. An all-equal graph, whose stretch is not a number, asks nothing.
tl::expected<double, std::size_t> stretch_budget(const Graph& graph,
                                                 const std::vector<std::size_t>& numbers,
                                                 const PotentialStretch& stretch) {
    const long double magnified = 4.0L * std::fabs(stretch.slope());
    double budget = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        for (const std::size_t v : graph.components[numbers[k]]) {
            const Node& solved = graph.nodes[v];
            if (std::isnan(stretch.unrounded(solved))) continue;
            const auto margin = printed_margin(stretch, solved);
            if (!margin) return tl::unexpected(k);
            budget = std::min(budget, static_cast<double>(*margin / magnified));
        }
    }
    return budget;
}

// Solves the components numbers[0], numbers[1], …, then again each one whose bound does not
// cover its potentials once stretched onto the x range: a stretch magnifies every error by
// its slope, known only once every component is solved. `solve(ks, unrounded_tolerance,
// reached, again)` solves the components numbers[k] for k in ks (ascending), writes their
// fit angles into the graph and the bounds they reached into reached[k], and gives the
// failure of the first of them that fails.
template <typename SolveSome>
Solved solve_each(Graph& graph, const GraphCosmetics& cosmetics,
                  const std::vector<std::size_t>& numbers, SolveSome solve) {
    std::vector<double> reached(numbers.size(), 0.0);
    std::vector<std::size_t> some(numbers.size());
    std::iota(some.begin(), some.end(), std::size_t{0});
    const double unbounded = std::numeric_limits<double>::infinity();
    if (auto solved = solve(some, unbounded, reached, false); !solved) return solved;
    if (!cosmetics.xrange) return {};
    // A second solve moves lo and hi a little, and with them the budget: a component is
    // solved again to a share of it, and the budget checked once more.
    constexpr double kBudgetShare = 0.5;
    constexpr int kStretchRounds = 3;
    // Every round of solves is followed by a check of the budget: the last round's solves
    // count only once checked.
    for (int round = 0;; ++round) {
        const auto budget =
            stretch_budget(graph, numbers, PotentialStretch(graph, cosmetics.xrange));
        if (!budget) {
            return tl::unexpected(fmt::format("{}: {}: {}",
                                              component_name(graph, numbers[budget.error()]),
                                              kNoSolveMethod, kStretchBeyondDoubles));
        }
        some.clear();
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            if (reached[k] > *budget) some.push_back(k);
        }
        if (some.empty()) return {};
        if (round == kStretchRounds) {
            return tl::unexpected(
                fmt::format("{}: {}", component_name(graph, numbers[some[0]]), kNoSolveMethod));
        }
        if (auto solved = solve(some, kBudgetShare * *budget, reached, true); !solved) {
            return solved;
        }
    }
}

// The first failure, by place in a list, of work done on several threads.
class FirstFailure {
  public:
    void note(std::size_t place, std::string message) {
        const std::lock_guard lock(mutex_);
        if (place >= place_) return;
        place_ = place;
        message_ = std::move(message);
    }
    Solved result() {
        if (place_ == kNone) return {};
        return tl::unexpected(std::move(message_));
    }

  private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::mutex mutex_;
    std::size_t place_ = kNone;
    std::string message_;
};

// A component's solve costs about what this many entries of a plain pass cost, beyond its
// nodes and arcs: the solve's own set-up, the powers, the logarithm and the angle.
constexpr std::size_t kEntriesPerComponent = 512;
// Small components are handed out to the threads this many at a time.
constexpr std::size_t kComponentsPerTake = 64;

// Solves the graph's components from their gathered arcs straight into the graph's nodes, in
// rounds as solve_each asks for them. A component large enough for threads of its own is
// solved alone, with every thread its passes ask for; the small ones side by side, each
// thread taking the next few of them, for a graph of many small components costs what its
// nodes and arcs cost.
class GatheredSolve {
  public:
    GatheredSolve(Graph& graph, const ComponentArcs& arcs, const std::vector<std::size_t>& numbers,
                  const GraphCosmetics& cosmetics)
        : graph_(graph), arcs_(arcs), numbers_(numbers), cosmetics_(cosmetics) {}

    Solved operator()(const std::vector<std::size_t>& some, double unrounded_tolerance,
                      std::vector<double>& reached, bool /*again*/) {
        Round round{some, unrounded_tolerance, reached, std::vector<double>(some.size()), {}};
        solve_side_by_side(solve_large(round), round);
        if (auto failed = round.failure.result(); !failed) return failed;
        for (std::size_t place = 0; place < some.size(); ++place) {
            graph_.inc_angles.insert_or_assign(graph_.inc_angles.end(), numbers_[some[place]],
                                               round.angles[place]);
        }
        return {};
    }

  private:
    // The components numbers[some[0]], numbers[some[1]], … to the tolerance, the bound each
    // reached into reached[some[place]] and its fit angle into angles[place].
    struct Round {
        const std::vector<std::size_t>& some;
        double unrounded_tolerance;
        std::vector<double>& reached;
        std::vector<double> angles;
        FirstFailure failure;
    };

    bool large(std::size_t number) const {
        return graph_.components[number].size() >= kNodesWorthAThread ||
               arcs_.of(number).size() >= kArcsWorthAThread;
    }

    // Solves the round's large components one after another; the places of the others.
    std::vector<std::size_t> solve_large(Round& round) {
        std::vector<std::size_t> small;
        for (std::size_t place = 0; place < round.some.size(); ++place) {
            if (large(numbers_[round.some[place]])) {
                solve(place, round);
            } else {
                small.push_back(place);
            }
        }
        return small;
    }

    // Solves the round's components at `places` on as many threads as their work is worth,
    // each thread taking the next few of them.
    void solve_side_by_side(const std::vector<std::size_t>& places, Round& round) {
        std::size_t work = 0;
        for (const std::size_t place : places) {
            const std::size_t number = numbers_[round.some[place]];
            work +=
                kEntriesPerComponent + graph_.components[number].size() + arcs_.of(number).size();
        }
        std::atomic<std::size_t> next{0};
        const auto threads =
            static_cast<std::size_t>(threads_for(work, kEntriesPerThread, Sharing::independent));
        run_jobs(threads, [&](std::size_t /*job*/) {
            for (std::size_t first = next.fetch_add(kComponentsPerTake); first < places.size();
                 first = next.fetch_add(kComponentsPerTake)) {
                const std::size_t last = std::min(places.size(), first + kComponentsPerTake);
                for (std::size_t k = first; k < last; ++k) solve(places[k], round);
            }
        });
    }

    // Solves the round's component at `place`.
    void solve(std::size_t place, Round& round) {
        const std::size_t number = numbers_[round.some[place]];
        const Component& component = graph_.components[number];
        std::vector<Node>& nodes = graph_.nodes;
        // Values are written in place, where each node's idx is its position: names may
        // repeat in a graph, and a node out of its place has no place to take them.
        for (const std::size_t v : component) {
            if (nodes[v].idx != v) {
                round.failure.note(place, fmt::format(kNodeNotFound, nodes[v].idx));
                return;
            }
        }
        const auto node_at = [&](std::size_t k) -> Node& { return nodes[component[k]]; };
        const auto angle =
            solve_into(component.size(), node_at, arcs_.of(number), cosmetics_,
                       round.unrounded_tolerance, round.reached[round.some[place]], nullptr);
        if (!angle) {
            round.failure.note(
                place, fmt::format("{}: {}", component_name(graph_, number), angle.error()));
            return;
        }
        round.angles[place] = *angle;
    }

    Graph& graph_;
    const ComponentArcs& arcs_;
    const std::vector<std::size_t>& numbers_;
    const GraphCosmetics& cosmetics_;
};

// The numbers of the components of two or more nodes, the ones solved.
std::vector<std::size_t> solved_components(const Graph& graph) {
    std::vector<std::size_t> numbers;
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        if (graph.components[c].size() >= 2) numbers.push_back(c);
    }
    return numbers;
}

}  // namespace

tl::expected<OrdinalInconsistency, std::string> solve_potential(Graph& sub, Graph& full,
                                                                const GraphCosmetics& cosmetics) {
    double reached = 0.0;
    return solve_arcs_within(sub, sub.nodes, LocalIndex(sub.nodes), full, cosmetics,
                             std::numeric_limits<double>::infinity(), reached);
}

tl::expected<Solution, std::string> solve_by_components(Graph& graph,
                                                        const GraphCosmetics& cosmetics) {
    turn_negative_arcs(graph);
    Solution solution;
    ComponentGraphs components(graph);
    const auto solve = [&](const std::vector<std::size_t>& some, double unrounded_tolerance,
                           std::vector<double>& reached, bool again) {
        for (const std::size_t k : some) {
            auto& [c, sub] = components[k];
            sub.name = component_name(graph, c);
            const std::span<Node> nodes = components.nodes(k);
            std::optional<decltype(start_tree(nodes, sub.arcs))> tree;
            if (!again) tree.emplace(start_tree(nodes, sub.arcs));
            auto fit = solve_arcs_within(sub, nodes, components.columns(k), graph, cosmetics,
                                         unrounded_tolerance, reached[k]);
            if (!fit) return Solved(tl::unexpect, std::move(fit.error()));
            graph.inc_angles[c] = sub.inc_angles.at(0);
            solution.fits.insert_or_assign(c, std::move(*fit));
            if (!again) solution.trees.emplace(c, tree->get());
        }
        return Solved();
    };
    auto solved = solve_each(graph, cosmetics, solved_components(graph), solve);
    if (!solved) return tl::unexpected(std::move(solved.error()));
    return solution;
}

tl::expected<void, std::string> solve_node_values_by_components(Graph& graph,
                                                                const GraphCosmetics& cosmetics) {
    // The arcs are turned as they are gathered: the graph's own are let go unturned.
    const auto arcs = ComponentArcs::gather(graph);
    if (!arcs) return tl::unexpected(arcs.error());
    drop(graph.arcs);
    const std::vector<std::size_t> numbers = solved_components(graph);
    return solve_each(graph, cosmetics, numbers, GatheredSolve(graph, *arcs, numbers, cosmetics));
}

namespace {

// The node's potential as the solver found it, before its rounding to a double.
long double unrounded_potential(const Node& node) {
    return static_cast<long double>(node.potential) + node.potential_rest;
}

}  // namespace

PotentialStretch::PotentialStretch(const Graph& graph, const std::optional<Range>& xrange)
    : xrange_(xrange) {
    if (graph.nodes.empty()) return;
    lo_ = hi_ = unrounded_potential(graph.nodes.front());
    for (const Node& node : graph.nodes) {
        lo_ = std::min(lo_, unrounded_potential(node));
        hi_ = std::max(hi_, unrounded_potential(node));
    }
}

PotentialStretch::PotentialStretch(const Graph& graph, const GraphCosmeticsArgs& options)
    : PotentialStretch(graph, options.xrange) {}

long double PotentialStretch::unrounded(const Node& node) const {
    if (!xrange_) return node.potential;
    return stretch_onto(unrounded_potential(node), lo_, hi_, *xrange_);
}

double PotentialStretch::operator()(const Node& node) const {
    return static_cast<double>(unrounded(node));
}

long double PotentialStretch::slope() const {
    if (!xrange_) return 1.0L;
    return (static_cast<long double>(xrange_->second) - xrange_->first) / (hi_ - lo_);
}

long double PotentialStretch::own_rounding(const Node& node) const {
    if (!xrange_) return 0.0L;
    // Three sums to extended precision and seven operations in it, each rounding by at most
    // u = 2^-64 of its result: p's and lo's roundings move the value by u·|s|·(|p| + 2|lo|),
    // hi's by at most u·|s|·|hi| (|p − lo| ≤ hi − lo), the operations by u·(5|s|·|p − lo| +
    // |x1|) at most. 2^-60 = 16u covers all of them with room for the terms of second order.
    static_assert(std::numeric_limits<long double>::digits >= 64);
    const long double p = std::fabs(unrounded_potential(node));
    const long double size = std::fabs(slope()) * (p + std::fabs(lo_) + std::fabs(hi_));
    return std::ldexp(size + std::fabs(static_cast<long double>(xrange_->first)), -60);
}

double stretch_potential(const Graph& graph, const Node& node, const GraphCosmeticsArgs& options) {
    return PotentialStretch(graph, options)(node);
}

}  // namespace engine
