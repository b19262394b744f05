#include "table/methods.hpp"

#include <algorithm>
#include <functional>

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
#include "table/weight_reports.hpp"

namespace table {

namespace {

// What tells a by-criteria step from a by-subjects step.
struct StepKind {
    bool criteria;
    std::string_view tag;
    std::string_view entity;
    std::string_view caller;
    std::string_view flow_norm_title;
};

constexpr StepKind kByCriteria{true, "Criteria:", "criterion", "analysis.by_criteria_step()",
                               "\n Criteria flow norm:"};
constexpr StepKind kBySubjects{false, "Subjects:", "subject", "analysis.by_subjects_step()",
                               "\n Subjects flow norm:"};

// The names that are not excluded, of the kind whose graphs a step joins.
std::vector<std::string> joined_names(const Analysis& analysis, bool criteria) {
    std::vector<std::string> names;
    if (criteria) {
        for (const auto& criterion : analysis.table.criteria) {
            if (analysis.exclusions.criterion_ok(criterion.index)) names.push_back(criterion.name);
        }
    } else {
        for (const auto& subject : analysis.table.subjects) {
            if (analysis.exclusions.subject_ok(subject.index)) names.push_back(subject.name);
        }
    }
    return names;
}

struct Joined {
    engine::Graph graph;
    bool flow_norm_found = false;
};

tl::expected<Joined, std::string> join_graphs(const std::vector<std::string>& names,
                                              const NamedValues& weights,
                                              const std::map<std::string, engine::Graph>& graphs,
                                              const FlowNorms& flow_norms, const StepKind& kind) {
    Joined joined;
    engine::set_first_lineage_in_join(joined.graph, kind.tag);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto& name = names[k];
        if (k >= weights.size()) {
            return tl::unexpected(fmt::format("Expecting weight of {} '{}'", kind.entity, name));
        }
        const auto source = graphs.find(name);
        if (source == graphs.end()) {
            return tl::unexpected(fmt::format("Expecting {} graph for '{}'", kind.entity, name));
        }
        if (source->second.arcs.empty()) continue;
        engine::Graph copy = source->second;
        if (flow_norms && !flow_norms->empty()) {
            if (const auto norm = flow_norms->find(name); norm != flow_norms->end()) {
                joined.flow_norm_found = true;
                if (norm->second) engine::normalize_by_arcs_norm(copy, *norm->second);
            }
        }
        const double weight = weights[k].second;
        if (!(weight == 0.0)) engine::multiply_arcs_by(copy, weight);
        engine::join_arcs(joined.graph, copy);
    }
    return joined;
}

tl::expected<void, std::string> save_markdown(const StepKind& kind, const Analysis& analysis,
                                              const FlowNorms& flow_norms,
                                              const engine::TableArgs& args, AnalysisOutput& output,
                                              const engine::Graph& joined) {
    auto folder = engine::create_output_folder(args.file);
    if (!folder) return tl::unexpected(std::move(folder.error()));
    const auto path = create_output_markdown_file(*folder, args.file);
    auto sink = my::MarkdownFileSink::create(path);
    if (!sink) return tl::unexpected(std::move(sink.error()));
    auto written = kind.criteria ? criteria_results_save_as_markdown(analysis, flow_norms, args,
                                                                     output, *sink, joined, path)
                                 : subjects_results_save_as_markdown(analysis, flow_norms, args,
                                                                     output, *sink, joined, path);
    if (!written) return written;
    if (auto closed = sink->close(); !closed) return closed;
    output.saved_path = path;
    return {};
}

tl::expected<NodeValues, std::string> step(const StepKind& kind, const Analysis& analysis,
                                           const engine::GraphCosmetics& cosmetics,
                                           const FlowNorms& flow_norms,
                                           const engine::TableArgs& args, AnalysisOutput& output,
                                           my::OutputSink& sink) {
    const auto names = joined_names(analysis, kind.criteria);
    auto joined = join_graphs(
        names, kind.criteria ? output.criteria_weights : output.subjects_weights,
        kind.criteria ? output.criteria_graphs : output.subjects_graphs, flow_norms, kind);
    if (!joined) {
        return tl::unexpected(fmt::format("{}: Called from '{}'", joined.error(), kind.caller));
    }
    engine::Graph& graph = joined->graph;
    engine::set_name_from_lineage(graph, "");
    graph.name = fmt::format("{} ({})\n  {}", analysis.name(), output.method, graph.name);
    if (cosmetics.aggregation != my::Aggregation::None) {
        engine::aggregate_arcs(graph, cosmetics.aggregation);
    }
    if (joined->flow_norm_found && !args.test && !args.duality_by_criteria && !args.self_duality) {
        print_flow_norm_block(names, *flow_norms, kind.flow_norm_title, kind.entity, sink);
    }
    engine::prepare_graph_for_solver(graph, cosmetics);
    engine::set_connected_components(graph);
    if (auto solved = engine::solve_by_components(graph, cosmetics); !solved) {
        return tl::unexpected(std::move(solved.error()));
    }
    const auto weights = engine::get_nodes_weights(graph);
    const auto potentials = engine::get_nodes_potentials(graph);
    auto stored = kind.criteria ? output.set_subjects_weights_from_hash(weights)
                                : output.set_criteria_weights_from_hash(weights);
    if (!stored) return tl::unexpected(std::move(stored.error()));
    stored = kind.criteria ? output.set_subjects_potentials_from_hash(potentials)
                           : output.set_criteria_potentials_from_hash(potentials);
    if (!stored) return tl::unexpected(std::move(stored.error()));
    if (kind.criteria ? args.by_criteria : args.by_subjects) {
        if (kind.criteria) {
            warnings_criteria_flow_norm_with_weights(output, flow_norms, sink);
        } else {
            warnings_subjects_flow_norm_with_weights(output, flow_norms, sink);
        }
        const std::string line(35, '-');
        sink.emit(fmt::format("\n  {}\n  Project: {}.\n  {}", line, graph.name, line));
        auto printed = kind.criteria ? print_subjects_potentials_and_weights(output, args, sink)
                                     : print_criteria_potentials_and_weights(output, args, sink);
        if (!printed) return tl::unexpected(std::move(printed.error()));
        if (args.save_markdown) {
            if (auto saved = save_markdown(kind, analysis, flow_norms, args, output, graph);
                !saved) {
                return tl::unexpected(std::move(saved.error()));
            }
        }
    }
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

void print_iterations(std::size_t step, my::OutputSink& sink) {
    sink.emit(fmt::format("  iterations: {}/{}", step, kMaxSteps));
    sink.emit(fmt::format("  err < {}", my::exponent_number(kTolerance)));
    sink.emit("");
}

void print_max_step_warning(my::OutputSink& sink) {
    sink.emit(fmt::format("\n  [Warning] Max step achieved: {}", kMaxSteps));
    sink.emit("  Try to reduce a base.\n");
}

Iterations stopped_at(std::size_t step) { return {step, kMaxSteps, kTolerance}; }

// Repeats `advance` (one round of the alternation, giving the new weight list) until two
// successive lists agree within the tolerance, then records the step and has `report` write
// the results; after the last allowed step only the warning is written.
tl::expected<void, std::string> alternate(
    NodeValues previous, AnalysisOutput& output, my::OutputSink& sink,
    const std::function<tl::expected<NodeValues, std::string>()>& advance,
    const std::function<void()>& report) {
    for (std::size_t s = 0; s < kMaxSteps; ++s) {
        auto next = advance();
        if (!next) return tl::unexpected(std::move(next.error()));
        const double distance = my::euclidean_hash_distance(previous, *next);
        previous = std::move(*next);
        if (2.0 * distance < kTolerance) {
            output.iterations = stopped_at(s);
            report();
            print_iterations(s, sink);
            return {};
        }
        if (s + 1 == kMaxSteps) {
            output.iterations = stopped_at(s);
            print_max_step_warning(sink);
        }
    }
    return {};
}

}  // namespace

tl::expected<NodeValues, std::string> by_criteria_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& criteria_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink) {
    return step(kByCriteria, analysis, cosmetics, criteria_flow_norms, args, output, sink);
}

tl::expected<NodeValues, std::string> by_subjects_step(const Analysis& analysis,
                                                       const engine::GraphCosmetics& cosmetics,
                                                       const FlowNorms& subjects_flow_norms,
                                                       const engine::TableArgs& args,
                                                       AnalysisOutput& output,
                                                       my::OutputSink& sink) {
    return step(kBySubjects, analysis, cosmetics, subjects_flow_norms, args, output, sink);
}

tl::expected<void, std::string> perform_by_criteria(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& criteria_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink) {
    if (auto exists = output.test_criteria_graphs_existence(); !exists) return exists;
    output.name = analysis.name();
    output.method = "by criteria";
    if (args.init_to_ones && !alternating(args)) {
        output.criteria_input_weights = analysis.initialize_criteria_weights();
        output.criteria_weights = analysis.initialize_criteria_weights();
    }
    if (args.normalization || alternating(args)) output.normalize_criteria_weights();
    print_initial_weights(output.criteria_input_weights, output.criteria_weights,
                          args.normalization, "criteria", "crit", sink);
    auto stepped = by_criteria_step(analysis, cosmetics, criteria_flow_norms, args, output, sink);
    if (!stepped) return tl::unexpected(std::move(stepped.error()));
    return {};
}

tl::expected<void, std::string> perform_by_subjects(const Analysis& analysis,
                                                    const engine::GraphCosmetics& cosmetics,
                                                    const FlowNorms& subjects_flow_norms,
                                                    const engine::TableArgs& args,
                                                    AnalysisOutput& output, my::OutputSink& sink) {
    if (auto exists = output.test_subjects_graphs_existence(); !exists) return exists;
    output.name = analysis.name();
    output.method = "by subjects";
    if (args.init_to_ones && !alternating(args)) {
        output.subjects_input_weights = analysis.initialize_subjects_weights();
        output.subjects_weights = analysis.initialize_subjects_weights();
    }
    if (args.normalization || alternating(args)) output.normalize_subjects_weights();
    print_initial_weights(output.subjects_input_weights, output.subjects_weights,
                          args.normalization, "subjects", "subj", sink);
    auto stepped = by_subjects_step(analysis, cosmetics, subjects_flow_norms, args, output, sink);
    if (!stepped) return tl::unexpected(std::move(stepped.error()));
    return {};
}

tl::expected<void, std::string> perform_duality_by_criteria(
    const Analysis& analysis, const engine::GraphCosmetics& cosmetics,
    const FlowNorms& subjects_flow_norms, const FlowNorms& criteria_flow_norms,
    const engine::TableArgs& args, AnalysisOutput& output, my::OutputSink& sink) {
    if (auto exists = output.test_criteria_graphs_existence(); !exists) return exists;
    if (auto exists = output.test_subjects_graphs_existence(); !exists) return exists;
    output.method = "Duality by criteria";
    output.name = analysis.name();
    auto previous = by_subjects_step(analysis, cosmetics, subjects_flow_norms, args, output, sink);
    if (!previous) return tl::unexpected(std::move(previous.error()));
    if (auto set = output.set_criteria_weights_from_log(*previous); !set) return set;
    return alternate(
        std::move(*previous), output, sink,
        [&]() -> tl::expected<NodeValues, std::string> {
            auto subjects =
                by_criteria_step(analysis, cosmetics, criteria_flow_norms, args, output, sink);
            if (!subjects) return subjects;
            if (auto set = output.set_subjects_weights_from_log(*subjects); !set) {
                return tl::unexpected(set.error());
            }
            auto criteria =
                by_subjects_step(analysis, cosmetics, subjects_flow_norms, args, output, sink);
            if (!criteria) return criteria;
            if (auto set = output.set_criteria_weights_from_log(*criteria); !set) {
                return tl::unexpected(set.error());
            }
            return criteria;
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
    const auto criteria_names = joined_names(analysis, true);
    const auto subject_names = joined_names(analysis, false);
    auto sorted_criteria = criteria_names;
    auto sorted_subjects = subject_names;
    std::sort(sorted_criteria.begin(), sorted_criteria.end());
    std::sort(sorted_subjects.begin(), sorted_subjects.end());
    if (sorted_criteria != sorted_subjects) {
        sink.emit("\n  [Warning] Unable to perform duality.");
        sink.emit(fmt::format("  crit_names = {}\n  subj_names = {}\n",
                              my::debug_list(criteria_names), my::debug_list(subject_names)));
        return tl::unexpected(std::string("Criteria names and subject names must be the same."));
    }
    if (auto exists = output.test_criteria_graphs_existence(); !exists) return exists;
    if (auto exists = output.test_subjects_graphs_existence(); !exists) return exists;
    output.name = analysis.name();
    output.method = "Self-duality";
    auto previous = by_subjects_step(analysis, cosmetics, subjects_flow_norms, args, output, sink);
    if (!previous) return tl::unexpected(std::move(previous.error()));
    if (auto set = output.set_subjects_weights_from_log(*previous); !set) return set;
    return alternate(
        std::move(*previous), output, sink,
        [&]() -> tl::expected<NodeValues, std::string> {
            auto criteria =
                by_subjects_step(analysis, cosmetics, subjects_flow_norms, args, output, sink);
            if (!criteria) return criteria;
            if (auto set = output.set_subjects_weights_from_log(*criteria); !set) {
                return tl::unexpected(set.error());
            }
            return criteria;
        },
        [&] {
            print_project_header(analysis, output, sink);
            print_subjects_weights(output, args, sink);
        });
}

}  // namespace table
