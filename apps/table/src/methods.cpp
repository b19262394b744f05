/*
 * Runs the table's analysis methods, each built on one step. A step joins the graphs of one side's
 * included entities into a single graph, scaling each entity's arcs by its weight and, when given,
 * its flow norm. It then solves that graph and stores the resulting weights and potentials on the
 * side across. AnalysisOutput is the shared record: it holds each side's graphs and weights, and
 * it receives every step's results. A by-criteria or by-subjects method runs one step that takes
 * its side's graphs. The alternating methods keep the graphs and repeat steps, feeding each step's
 * log weights back as input weights until two successive rounds agree.
 */
#include "table/methods.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <span>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "engine/graph_ops.hpp"
#include "engine/io.hpp"
#include "engine/potentials.hpp"
#include "engine/preparation.hpp"
#include "my/markdown_file_sink.hpp"
#include "my/numbers.hpp"
#include "my/table.hpp"
#include "table/markdown_results.hpp"
#include "table/messages.hpp"
#include "table/weight_reports.hpp"

#include "side.hpp"

namespace table {

namespace {

// What a by-criteria step and method (a by-subjects one) add to their side's descriptor: the
// step joins the graphs of its own side and yields the weights and potentials of the side
// across.
template <typename Side>
struct Method;

template <>
struct Method<CriteriaSide> {
    static constexpr std::string_view name = "by criteria";
    static constexpr std::string_view tag = "Criteria:";
    static constexpr std::string_view caller = "analysis.by_criteria_step()";
    // `chosen` is the flag under which a step prints its report; steps run inside an alternating
    // method without it compute silently and leave the reporting to `alternate`.
    static constexpr auto chosen = &engine::TableArgs::by_criteria;
    static constexpr auto graphs_exist = &AnalysisOutput::test_criteria_graphs_existence;
    static constexpr auto initialize = &Analysis::initialize_criteria_weights;
    static constexpr auto normalize = &AnalysisOutput::normalize_criteria_weights;
    // The stores point across: a by-criteria step fills the subjects' weights and potentials, and
    // the by-subjects descriptor below fills the criteria's.
    static constexpr auto store_weights = &AnalysisOutput::set_subjects_weights_from_hash;
    static constexpr auto store_potentials = &AnalysisOutput::set_subjects_potentials_from_hash;
    static constexpr auto save_results = &criteria_results_save_as_markdown;
};

template <>
struct Method<SubjectsSide> {
    static constexpr std::string_view name = "by subjects";
    static constexpr std::string_view tag = "Subjects:";
    static constexpr std::string_view caller = "analysis.by_subjects_step()";
    static constexpr auto chosen = &engine::TableArgs::by_subjects;
    static constexpr auto graphs_exist = &AnalysisOutput::test_subjects_graphs_existence;
    static constexpr auto initialize = &Analysis::initialize_subjects_weights;
    static constexpr auto normalize = &AnalysisOutput::normalize_subjects_weights;
    static constexpr auto store_weights = &AnalysisOutput::set_criteria_weights_from_hash;
    static constexpr auto store_potentials = &AnalysisOutput::set_criteria_potentials_from_hash;
    static constexpr auto save_results = &subjects_results_save_as_markdown;
};

// Shorthand that reads the table and exclusions from the analysis; names come back in declaration
// order, excluded ones dropped.
template <typename Side>
std::vector<std::string> included_names(const Analysis& analysis) {
    return included_names<Side>(analysis.table, analysis.exclusions);
}

// `flow_norm_found` turns true when any joined name has an entry in the flow-norm map, even an
// entry that holds no norm and so scales nothing.
struct Joined {
    engine::Graph graph;
    bool flow_norm_found = false;
};

using Graphs = std::map<std::string, engine::Graph>;

// Whether a step leaves its side's graphs in the record (an alternating method joins them
// again) or takes them, the method's only step: then no source outlives its join.
enum class Sources { Kept, Taken };

// Sums the arcs that the join will append, so the joined list can be reserved once; a name without
// a graph counts zero here, and join_graphs then fails on it.
std::size_t arcs_to_join(const std::vector<std::string>& names, const Graphs& graphs) {
    std::size_t total = 0;
    for (const auto& name : names) {
        if (const auto source = graphs.find(name); source != graphs.end()) {
            total += source->second.arcs.size();
        }
    }
    return total;
}

// Each source graph's arcs are appended and then scaled where they landed: the joined graph's
// list is reserved once, and no source is copied whole on the way.
template <typename Side>
tl::expected<Joined, std::string> join_graphs(const std::vector<std::string>& names,
                                              AnalysisOutput& output, const FlowNorms& flow_norms,
                                              Sources sources) {
    // Weights are paired with names by position (weights[k] scales names[k]); the weight's own
    // name is not checked against the graph's name.
    const NamedValues& weights = output.*Side::weights;
    Graphs& graphs = output.*Side::graphs;
    const std::size_t total = arcs_to_join(names, graphs);
    Joined joined;
    engine::set_first_lineage_in_join(joined.graph, Method<Side>::tag);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto& name = names[k];
        // With three included names and only two weights, the third name stops the join with an
        // error before its graph is looked up.
        if (k >= weights.size()) {
            return tl::unexpected(fmt::format(kNoWeightOf, Side::singular, name));
        }
        const auto source = graphs.find(name);
        if (source == graphs.end()) {
            return tl::unexpected(fmt::format(kNoGraphOf, Side::singular, name));
        }
        // An empty source adds nothing and is skipped before the reserve and the scaling; under
        // Sources::Taken its entry also stays in the record.
        if (source->second.arcs.empty()) continue;
        const std::size_t first = joined.graph.arcs.size();
        // Under Sources::Taken each source is handed over and its entry erased, so the record
        // drops it during the join instead of holding it alongside the joined list.
        if (sources == Sources::Taken) {
            engine::join_arcs(joined.graph, std::move(source->second));
            graphs.erase(source);
        } else {
            engine::join_arcs(joined.graph, source->second);
        }
        // The first join takes over the source's list; every later one then fits.
        joined.graph.arcs.reserve(total);
        // The span is built only after the reserve, because the reserve may reallocate and move
        // the arcs; it covers just this source's arcs, from `first` to the end.
        const std::span<engine::Arc> added(joined.graph.arcs.begin() + first,
                                           joined.graph.arcs.end());
        // Flow norms are applied only when a map is present and not empty, and before the weight,
        // so each source is normalized on its own arcs and then scaled.
        if (flow_norms && !flow_norms->empty()) {
            if (const auto norm = flow_norms->find(name); norm != flow_norms->end()) {
                joined.flow_norm_found = true;
                if (norm->second) engine::normalize_by_arcs_norm(added, *norm->second);
            }
        }
        const double weight = weights[k].second;
        if (!(weight == 0.0)) engine::multiply_arcs_by(added, weight);
    }
    return joined;
}

template <typename Side>
tl::expected<void, std::string> save_markdown(const Analysis& analysis, const FlowNorms& flow_norms,
                                              const engine::TableArgs& args, AnalysisOutput& output,
                                              const engine::Graph& joined) {
    // Folder, file and sink are created in that order, and any failure returns its message before
    // results are written.
    auto folder = engine::create_output_folder(args.file);
    if (!folder) return tl::unexpected(folder.error().message());
    const auto path = create_output_markdown_file(*folder, args.file);
    auto sink = my::MarkdownFileSink::create(path);
    if (!sink) return tl::unexpected(std::move(sink.error()));
    auto written =
        Method<Side>::save_results(analysis, flow_norms, args, output, *sink, joined, path);
    if (!written) return written;
    // `saved_path` is set only after the results were written and the sink closed without error.
    if (auto closed = sink->close(); !closed) return closed;
    output.saved_path = path;
    return {};
}

// The report of a step whose method was chosen, and the results file when saving is on.
template <typename Side>
tl::expected<void, std::string> report_step(const Analysis& analysis, const FlowNorms& flow_norms,
                                            const engine::TableArgs& args, AnalysisOutput& output,
                                            const engine::Graph& graph, my::OutputSink& sink) {
    // The warning comes first, then a 35-dash banner around the joined graph's name, then the
    // potentials and weights of the side across.
    Side::warn_flow_norm(output, flow_norms, sink);
    const std::string line(35, '-');
    sink.emit(fmt::format("\n  {}\n  Project: {}.\n  {}", line, graph.name, line));
    if (auto printed = Side::print_results(output, args, sink); !printed) return printed;
    if (!args.save_markdown) return {};
    return save_markdown<Side>(analysis, flow_norms, args, output, graph);
}

template <typename Side>
tl::expected<NodeValues, std::string> step(const Analysis& analysis,
                                           const engine::GraphCosmetics& cosmetics,
                                           const FlowNorms& flow_norms,
                                           const engine::TableArgs& args, AnalysisOutput& output,
                                           my::OutputSink& sink, Sources sources) {
    using M = Method<Side>;
    const auto names = included_names<Side>(analysis);
    auto joined = join_graphs<Side>(names, output, flow_norms, sources);
    if (!joined) {
        // The join's error is wrapped with the public caller's name, so a message says which step
        // failed.
        return tl::unexpected(fmt::format(kCalledFrom, joined.error(), M::caller));
    }
    engine::Graph& graph = joined->graph;
    engine::set_name_from_lineage(graph, "");
    // For example, an analysis named "Shop" under the by-criteria method gets "Shop (by criteria)"
    // followed by the lineage name on an indented second line.
    graph.name = fmt::format("{} ({})\n  {}", analysis.name(), output.method, graph.name);
    if (cosmetics.aggregation != my::Aggregation::None) {
        engine::aggregate_arcs(graph, cosmetics.aggregation);
    }
    // Equivalent to `!alternating(args)`. The flow-norm block is printed only for single-step
    // methods and would otherwise repeat every round. `flow_norm_found` is set only when
    // `flow_norms` holds a map, so the dereference reads a present map.
    if (joined->flow_norm_found && !args.test && !args.duality_by_criteria && !args.self_duality) {
        print_flow_norm_block(names, *flow_norms, Side::flow_norm_title, Side::singular, sink);
    }
    // Preparation comes before the components are labelled, and the solver then works component by
    // component on that labelling.
    engine::prepare_graph_for_solver(graph, cosmetics);
    engine::set_connected_components(graph);
    if (auto solved = engine::solve_node_values_by_components(graph, cosmetics); !solved) {
        return tl::unexpected(std::move(solved.error()));
    }
    if (auto stored = (output.*M::store_weights)(engine::get_nodes_weights(graph)); !stored) {
        return tl::unexpected(std::move(stored.error()));
    }
    if (auto stored = (output.*M::store_potentials)(engine::get_nodes_potentials(graph)); !stored) {
        return tl::unexpected(std::move(stored.error()));
    }
    // Results were stored above whether or not this step reports, so alternating rounds update the
    // record silently.
    if (args.*M::chosen) {
        if (auto reported = report_step<Side>(analysis, flow_norms, args, output, graph, sink);
            !reported) {
            return tl::unexpected(std::move(reported.error()));
        }
    }
    // The log weights, not the stored weights, are what callers feed back and what `alternate`
    // compares between rounds.
    return engine::get_nodes_log_weights(graph);
}

bool alternating(const engine::TableArgs& args) {
    return args.duality_by_criteria || args.test || args.self_duality;
}

void print_project_header(const Analysis& analysis, const AnalysisOutput& output,
                          my::OutputSink& sink) {
    const std::string line(50, '-');
    sink.emit(fmt::format("\n  {}\n  Project: {} ({})\n  {}", line, analysis.name(), output.method,
                          line));
}

// `step` is the zero-based round index from `alternate`, so convergence on the first round prints
// 0.
void print_iterations(std::size_t step, my::OutputSink& sink) {
    sink.emit(fmt::format("  iterations: {}/{}", step, kMaxSteps));
    sink.emit(fmt::format("  err < {}", my::exponent_number(kTolerance)));
    sink.emit("");
}

void print_max_step_warning(my::OutputSink& sink) {
    sink.emit(fmt::format(kMaxStepAchieved, kMaxSteps));
    sink.emit(std::string(kReduceTheBase));
}

Iterations stopped_at(std::size_t step) { return {step, kMaxSteps, kTolerance}; }

// Repeats `advance` (one round of the alternation, giving the new weight list) until two
// successive lists agree within the tolerance, then records the step and has `report` write
// the results; after the last allowed step only the warning is written.
tl::expected<void, std::string> alternate(
    NodeValues previous, AnalysisOutput& output, my::OutputSink& sink,
    const std::function<tl::expected<NodeValues, std::string>()>& advance,
    const std::function<void()>& report) {
    // At most kMaxSteps rounds run; `previous` always holds the latest list, so each round is
    // compared only with the one before it.
    for (std::size_t s = 0; s < kMaxSteps; ++s) {
        auto next = advance();
        if (!next) return tl::unexpected(std::move(next.error()));
        const double distance = my::euclidean_hash_distance(previous, *next);
        previous = std::move(*next);
        // The test is distance < kTolerance / 2; on success the round is recorded, `report` writes
        // the results and the iteration line follows them.
        if (2.0 * distance < kTolerance) {
            output.iterations = stopped_at(s);
            report();
            print_iterations(s, sink);
            return {};
        }
        // On the last allowed round without agreement the step is still recorded, but `report` is
        // skipped and only the warning is written.
        if (s + 1 == kMaxSteps) {
            output.iterations = stopped_at(s);
            print_max_step_warning(sink);
        }
    }
    // Running out of rounds is not an error: the caller gets success with the last round's results
    // left in the record.
    return {};
}

// A by-criteria or by-subjects method: the initial weights of its side, their table, then
// one step, which takes the side's graphs.
template <typename Side>
tl::expected<void, std::string> perform(const Analysis& analysis,
                                        const engine::GraphCosmetics& cosmetics,
                                        const FlowNorms& flow_norms, const engine::TableArgs& args,
                                        AnalysisOutput& output, my::OutputSink& sink) {
    using M = Method<Side>;
    // The graphs are checked before the record is touched, so a missing side leaves its name and
    // method unset.
    if (auto exists = (output.*M::graphs_exist)(); !exists) return exists;
    output.name = analysis.name();
    output.method = M::name;
    // `initialize` is called twice so the input weights and the working weights are separate
    // lists; alternating methods keep the weights they already have.
    if (args.init_to_ones && !alternating(args)) {
        output.*Side::input_weights = (analysis.*M::initialize)();
        output.*Side::weights = (analysis.*M::initialize)();
    }
    // Alternating runs always normalize the working weights, whatever `args.normalization` says.
    if (args.normalization || alternating(args)) (output.*M::normalize)();
    print_initial_weights(output.*Side::input_weights, output.*Side::weights, args.normalization,
                          Side::plural, Side::column, sink);
    // Sources::Taken: after this call the side's graphs are gone from the record, so a second
    // method on the same output would find none. The log weights are dropped.
    auto stepped = step<Side>(analysis, cosmetics, flow_norms, args, output, sink, Sources::Taken);
    if (!stepped) return tl::unexpected(std::move(stepped.error()));
    return {};
}

// One step of an alternating method whose log weights then become input weights through
// `feed` (AnalysisOutput's set_..._weights_from_log). Returns the log weights.
template <typename Side>
tl::expected<NodeValues, std::string> step_feeding(
    tl::expected<void, std::string> (AnalysisOutput::*feed)(const NodeValues&),
    const Analysis& analysis, const engine::GraphCosmetics& cosmetics, const FlowNorms& flow_norms,
    const engine::TableArgs& args, AnalysisOutput& output, my::OutputSink& sink) {
    // Sources::Kept, since each later round joins the same graphs again.
    auto log_weights =
        step<Side>(analysis, cosmetics, flow_norms, args, output, sink, Sources::Kept);
    if (!log_weights) return log_weights;
    if (auto fed = (output.*feed)(*log_weights); !fed)
        return tl::unexpected(std::move(fed.error()));
    return log_weights;
}

}  // namespace

tl::expected<NodeValues, std::string> by_criteria_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& criteria_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink) {
    // The public single steps keep the graphs, so a caller may run them repeatedly on one record.
    return step<CriteriaSide>(analysis, cosmetics, criteria_flow_norms, args, output, sink,
                              Sources::Kept);
}

tl::expected<NodeValues, std::string> by_subjects_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& subjects_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink) {
    return step<SubjectsSide>(analysis, cosmetics, subjects_flow_norms, args, output, sink,
                              Sources::Kept);
}

tl::expected<void, std::string> perform_by_criteria(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& criteria_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink) {
    return perform<CriteriaSide>(analysis, cosmetics, criteria_flow_norms, args, output, sink);
}

tl::expected<void, std::string> perform_by_subjects(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& subjects_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink) {
    return perform<SubjectsSide>(analysis, cosmetics, subjects_flow_norms, args, output, sink);
}

tl::expected<void, std::string> perform_duality_by_criteria(
    const Analysis& analysis, const engine::GraphCosmetics& cosmetics,
    const FlowNorms& subjects_flow_norms, const FlowNorms& criteria_flow_norms,
    const engine::TableArgs& args, AnalysisOutput& output, my::OutputSink& sink) {
    // Both sides are checked before the record is touched, since the rounds join graphs of both.
    if (auto exists = output.test_criteria_graphs_existence(); !exists) return exists;
    if (auto exists = output.test_subjects_graphs_existence(); !exists) return exists;
    output.method = "Duality by criteria";
    output.name = analysis.name();
    // Each by-subjects step gives the criteria their weights, each by-criteria step the
    // subjects theirs.
    const auto by_subjects = [&] {
        return step_feeding<SubjectsSide>(&AnalysisOutput::set_criteria_weights_from_log, analysis,
                                          cosmetics, subjects_flow_norms, args, output, sink);
    };
    // The first by-subjects step seeds the comparison. Each round then runs by criteria and then
    // by subjects, so `alternate` compares the criteria log weights of successive by-subjects
    // steps.
    auto previous = by_subjects();
    if (!previous) return tl::unexpected(std::move(previous.error()));
    return alternate(
        std::move(*previous), output, sink,
        [&]() -> tl::expected<NodeValues, std::string> {
            auto subjects =
                step_feeding<CriteriaSide>(&AnalysisOutput::set_subjects_weights_from_log, analysis,
                                           cosmetics, criteria_flow_norms, args, output, sink);
            if (!subjects) return subjects;
            return by_subjects();
        },
        [&] {
            print_project_header(analysis, output, sink);
            print_criteria_weights(output, args, sink);
            print_subjects_weights(output, args, sink);
        });
}

tl::expected<void, std::string> perform_self_duality(const Analysis& analysis,
                                                     const engine::GraphCosmetics& cosmetics,
                                                     const FlowNorms& subjects_flow_norms,
                                                     const engine::TableArgs& args,
                                                     AnalysisOutput& output, my::OutputSink& sink) {
    // The names are compared as sorted copies, so their order may differ but their multisets must
    // match: [b, a] against [a, b] passes, while [a, a, b] against [a, b] fails.
    const auto criteria_names = included_names<CriteriaSide>(analysis);
    const auto subject_names = included_names<SubjectsSide>(analysis);
    auto sorted_criteria = criteria_names;
    auto sorted_subjects = subject_names;
    std::sort(sorted_criteria.begin(), sorted_criteria.end());
    std::sort(sorted_subjects.begin(), sorted_subjects.end());
    if (sorted_criteria != sorted_subjects) {
        sink.emit(std::string(kNoDuality));
        sink.emit(fmt::format("  crit_names = {}\n  subj_names = {}\n",
                              my::debug_list(criteria_names), my::debug_list(subject_names)));
        return tl::unexpected(std::string(kNamesMustBeTheSame));
    }
    // The name check comes first and reports both lists in declaration order; only then are the
    // graphs checked, both sides, though only the subjects' graphs are joined below.
    if (auto exists = output.test_criteria_graphs_existence(); !exists) return exists;
    if (auto exists = output.test_subjects_graphs_existence(); !exists) return exists;
    output.name = analysis.name();
    output.method = "Self-duality";
    // The criteria's weights of each by-subjects step come back as the subjects' weights.
    const auto by_subjects = [&] {
        // The criteria log weights, keyed by criterion names, are fed in as the subjects' weights;
        // the equal name sets checked above let each name find its subject.
        return step_feeding<SubjectsSide>(&AnalysisOutput::set_subjects_weights_from_log, analysis,
                                          cosmetics, subjects_flow_norms, args, output, sink);
    };
    auto previous = by_subjects();
    if (!previous) return tl::unexpected(std::move(previous.error()));
    // The same by-subjects step both seeds the comparison and makes every later round.
    return alternate(std::move(*previous), output, sink, by_subjects, [&] {
        print_project_header(analysis, output, sink);
        print_subjects_weights(output, args, sink);
    });
}

}  // namespace table
