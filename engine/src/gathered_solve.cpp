#include "gathered_solve.hpp"

#include <limits>
#include <memory_resource>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "node_values.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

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

// A map's node holding one entry with empty lists, made where it is called in the memory of
// the map it is for: a job that fills its own leaves the caller only to link it into the map.
template <typename Map>
typename Map::node_type map_node(std::size_t number, std::pmr::memory_resource* memory) {
    Map one(memory);
    one.emplace(number, memory);
    return one.extract(one.begin());
}

// Links `node` into `map`, or replaces the value of the entry with its key. The keys of a
// round ascend: a new key goes in at the end.
template <typename Map>
void put(Map& map, typename Map::node_type node) {
    if (map.empty() || map.rbegin()->first < node.key()) {
        map.insert(map.end(), std::move(node));
    } else {
        map.at(node.key()) = std::move(node.mapped());
    }
}

using FitNode = Solution::Fits::node_type;

}  // namespace

std::vector<std::size_t> solved_components(const Graph& graph) {
    std::vector<std::size_t> numbers;
    for (std::size_t c = 0; c < graph.components.size(); ++c) {
        if (graph.components[c].size() >= 2) numbers.push_back(c);
    }
    return numbers;
}

// The components numbers[chosen[0]], numbers[chosen[1]], … to the tolerance: the bound each
// reached goes into reached[chosen[place]], its fit angle into angles[place], and where a
// solution is kept its fit data into fits[place] and, in the first round, its tree into
// trees[place].
struct GatheredSolve::Round {
    const std::vector<std::size_t>& chosen;
    double unrounded_tolerance;
    std::vector<double>& reached;
    std::vector<double> angles;
    std::vector<FitNode> fits;
    std::vector<TreeNode> trees;
    FirstFailure failure;
};

GatheredSolve::GatheredSolve(Graph& graph, const ComponentArcs& arcs,
                             const std::vector<std::size_t>& numbers,
                             const GraphCosmetics& cosmetics, Solution* solution)
    : graph_(graph), arcs_(arcs), numbers_(numbers), cosmetics_(cosmetics), solution_(solution) {}

Solved GatheredSolve::operator()(const std::vector<std::size_t>& chosen, double unrounded_tolerance,
                                 std::vector<double>& reached) {
    Round round{chosen, unrounded_tolerance, reached, std::vector<double>(chosen.size()), {}, {},
                {}};
    const bool trees = solution_ && !trees_made_;
    if (solution_) round.fits.resize(chosen.size());
    if (trees) round.trees.resize(chosen.size());
    std::vector<std::size_t> small;
    solve_large(round, small);
    solve_side_by_side(small, round);
    if (auto failed = round.failure.result(); !failed) return failed;
    for (std::size_t place = 0; place < chosen.size(); ++place) {
        graph_.inc_angles.insert_or_assign(graph_.inc_angles.end(), numbers_[chosen[place]],
                                           round.angles[place]);
    }
    // The entries were made by the components' jobs: here they are only linked in, in order.
    for (FitNode& fit : round.fits) put(solution_->fits_, std::move(fit));
    for (TreeNode& tree : round.trees) put(solution_->trees_, std::move(tree));
    trees_made_ = trees_made_ || trees;
    return {};
}

bool GatheredSolve::large(std::size_t number) const {
    return worth_a_thread(WorkSize{graph_.components[number].size(), arcs_.of(number).size()});
}

// Solves the round's large components one after another; lists the places of the others.
void GatheredSolve::solve_large(Round& round, std::vector<std::size_t>& small) {
    for (std::size_t place = 0; place < round.chosen.size(); ++place) {
        if (large(numbers_[round.chosen[place]])) {
            solve(place, round);
        } else {
            small.push_back(place);
        }
    }
}

// Solves the round's components at `places` on as many threads as their work is worth.
void GatheredSolve::solve_side_by_side(const std::vector<std::size_t>& places, Round& round) {
    std::size_t work = 0;
    for (const std::size_t place : places) {
        const std::size_t number = numbers_[round.chosen[place]];
        work += kEntriesPerComponent + graph_.components[number].size() + arcs_.of(number).size();
    }
    for_each_taken(places.size(), kComponentsPerTake, work,
                   [&](std::size_t k) { solve(places[k], round); });
}

void GatheredSolve::solve(std::size_t place, Round& round) {
    const std::size_t number = numbers_[round.chosen[place]];
    const Component& component = graph_.components[number];
    for (const std::size_t v : component) {
        if (graph_.nodes[v].idx != v) {
            round.failure.note(place, fmt::format(kNodeNotFound, graph_.nodes[v].idx));
            return;
        }
    }
    const std::span<const LocalArc> local = arcs_.of(number);
    const bool tree = !round.trees.empty();
    // A large component's tree is built on a thread of its own while the component is
    // solved: it reads only the arcs, which the solve leaves as they are, and on a large
    // component the search is long enough to be worth overlapping (docs/benchmark-history.md
    // has its time on a million nodes).
    auto growing =
        alongside(WorkSize{0, tree ? local.size() : 0}, [this, number] { return tree_of(number); });
    const bool keep_fit = !round.fits.empty();
    FitNode fit_data =
        keep_fit ? map_node<Solution::Fits>(number, solution_->memory_.get()) : FitNode();
    const auto fit =
        solve_component_values(ComponentNodes{graph_.nodes, component}, local, cosmetics_,
                               round.unrounded_tolerance, keep_fit ? &fit_data.mapped() : nullptr);
    if (!fit) {
        round.failure.note(place,
                           fmt::format(kWithReason, component_name(graph_, number), fit.error()));
        return;
    }
    round.reached[round.chosen[place]] = fit->unrounded_bound;
    round.angles[place] = fit->angle;
    if (keep_fit) round.fits[place] = std::move(fit_data);
    if (tree) round.trees[place] = growing.get();
}

// The tree with its chords of component `number`, whose nodes are in their places, in a map
// node of the solution's memory.
GatheredSolve::TreeNode GatheredSolve::tree_of(std::size_t number) const {
    TreeNode node = map_node<Solution::Trees>(number, solution_->memory_.get());
    SpanningTree& tree = node.mapped();
    // Moved onto a tree of the same memory, the lists are taken over, not copied.
    tree = set_spanning_tree(graph_.components[number], arcs_.of(number), arcs_.idxs_of(number),
                             solution_->memory_.get());
    set_inconsistency(tree);
    return node;
}

}  // namespace engine
