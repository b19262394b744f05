#include "table/table_run.hpp"

#include <new>

#include <fmt/format.h>

#include "engine/flow_arg_parser.hpp"
#include "my/numbers.hpp"
#include "my/string_sink.hpp"
#include "my/strings.hpp"
#include "table/messages.hpp"
#include "table/methods.hpp"
#include "table/run_memory.hpp"
#include "table/table_reader.hpp"
#include "table/weight_reports.hpp"

namespace table {

namespace {

FlowNormMap flow_norms_from_texts(const std::map<std::string, std::string>& texts) {
    FlowNormMap norms;
    for (const auto& [name, text] : texts) norms.emplace(name, my::parse_real(my::trim(text)));
    return norms;
}

// A step's failure: its message behind the prefix that names the step.
std::string step_error(std::string_view prefix, const std::string& message) {
    return fmt::format(kStepFailed, prefix, message);
}

// The window's settings record with the window's exclusion lists in place of the file's.
engine::TableArgs run_args(const RunRequest& request) {
    engine::TableArgs args = request.args;
    if (request.excluded_subjects) args.excluded_subjects = request.excluded_subjects;
    if (request.excluded_criteria) args.excluded_criteria = request.excluded_criteria;
    if (request.excluded_cells) {
        std::vector<std::string> cells;
        for (const auto& [subject, criterion] : *request.excluded_cells) {
            cells.push_back(fmt::format("({},{})", subject, criterion));
        }
        args.excluded_cells = std::move(cells);
    }
    return args;
}

// The table model with its exclusions, its lines checked as the graph collections check
// them; a failure names its step.
tl::expected<TableData, std::string> build_table(TableBuilder builder,
                                                 const engine::TableArgs& args) {
    const auto step_failed = [](std::string_view prefix, const std::string& message) {
        return tl::unexpected(step_error(prefix, message));
    };
    if (auto excluded = builder.parse_excluded_args(args); !excluded) {
        return step_failed(kExclusionStep, excluded.error());
    }
    auto table = std::move(builder).build_table_data();
    if (!table) return step_failed(kBuildStep, table.error());
    if (auto checked = table->check_criteria_lines(); !checked) {
        return step_failed(kCriteriaGraphStep, checked.error());
    }
    if (auto checked = table->check_subjects_lines(); !checked) {
        return step_failed(kSubjectsGraphStep, checked.error());
    }
    return table;
}

// What every method of a run reads.
struct MethodInputs {
    const Analysis& analysis;
    const engine::TableArgs& args;
    engine::GraphCosmetics cosmetics;
    FlowNorms criteria_flow_norms;
    FlowNorms subjects_flow_norms;
};

void mark_weighed(SolverMode mode, RunResult& result) {
    result.subjects_weighed = mode != SolverMode::BySubjects;
    result.criteria_weighed = mode != SolverMode::ByCriteria;
}

tl::expected<void, std::string> perform(SolverMode mode, const MethodInputs& in,
                                        AnalysisOutput& output, my::OutputSink& sink) {
    switch (mode) {
        case SolverMode::ByCriteria:
            return perform_by_criteria(in.analysis, in.cosmetics, in.criteria_flow_norms, in.args,
                                       output, sink);
        case SolverMode::BySubjects:
            return perform_by_subjects(in.analysis, in.cosmetics, in.subjects_flow_norms, in.args,
                                       output, sink);
        case SolverMode::Duality:
            return perform_duality_by_criteria(in.analysis, in.cosmetics, in.subjects_flow_norms,
                                               in.criteria_flow_norms, in.args, output, sink);
        case SolverMode::SelfDuality:
            return perform_self_duality(in.analysis, in.cosmetics, in.subjects_flow_norms, in.args,
                                        output, sink);
    }
    return {};
}

// Normalisation asked for after the method: of the criteria after by criteria and duality,
// of the subjects after by subjects, never after self-duality.
void normalize_after(SolverMode mode, AnalysisOutput& output) {
    if (mode == SolverMode::ByCriteria || mode == SolverMode::Duality) {
        output.normalize_criteria_weights();
    } else if (mode == SolverMode::BySubjects) {
        output.normalize_subjects_weights();
    }
}

// The report the window shows: the method's weights, an empty line and the exclusions.
std::string report_text(SolverMode mode, const MethodInputs& in, AnalysisOutput& output) {
    // A table the x range cannot stretch loses only its potentials table; the report stands.
    my::StringSink report;
    switch (mode) {
        case SolverMode::ByCriteria:
            warnings_criteria_flow_norm_with_weights(output, in.criteria_flow_norms, report);
            (void)print_subjects_potentials_and_weights(output, in.args, report);
            break;
        case SolverMode::BySubjects:
            warnings_subjects_flow_norm_with_weights(output, in.subjects_flow_norms, report);
            (void)print_criteria_potentials_and_weights(output, in.args, report);
            break;
        case SolverMode::Duality:
            print_criteria_weights(output, in.args, report);
            print_subjects_weights(output, in.args, report);
            print_error(output, report);
            break;
        case SolverMode::SelfDuality:
            print_criteria_weights(output, in.args, report);
            print_error(output, report);
            break;
    }
    report.emit("");
    display_exclusions(in.analysis, report);
    return report.take_text();
}

}  // namespace

std::map<std::string, std::string> flow_norm_texts(const FlowNormMap& norms) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, norm] : norms) {
        texts.emplace(name, norm ? my::plain_number(*norm) : std::string());
    }
    return texts;
}

engine::GraphCosmetics graph_cosmetics(const engine::GraphCosmeticsArgs& args) {
    return engine::make_cosmetics(args);
}

namespace {

// How far a run got, for a failure that no step returns itself (memory exhausted): the step
// to name, and the run's graphs once the table is known.
struct Progress {
    std::string_view step = kReadStep;
    std::optional<RunSize> size;
};

void run_steps(const RunRequest& request, RunResult& result, Progress& progress) {
    engine::TableArgs args = run_args(request);
    // The table file's [option] section may set the base and the x range in `args`.
    auto file = read_table_data(args);
    if (!file) {
        result.error = step_error(kReadStep, file.error());
        return;
    }
    result.file_xrange = args.cosmetics.xrange;

    TableFlowNorm flow_norm = file->flow_norm;
    if (!args.flow_norm) {
        flow_norm.subjects = flow_norms_from_texts(request.subjects_flow_norm_texts);
        flow_norm.criteria = flow_norms_from_texts(request.criteria_flow_norm_texts);
    }
    progress.step = kBuildStep;
    auto table = build_table(std::move(file->builder), args);
    if (!table) {
        result.error = std::move(table.error());
        return;
    }

    const Analysis analysis{*table, table->exclusions};
    progress.step = kOutputStep;
    progress.size = run_size(analysis, args);
    // Refused at once rather than growing for minutes towards a certain failure.
    if (auto fits = check_memory(*progress.size, my::memory_room()); !fits) {
        result.error = step_error(kOutputStep, fits.error());
        return;
    }
    auto output = analysis.set_default_output(args);
    if (!output) {
        result.error = step_error(kOutputStep, output.error());
        return;
    }
    const MethodInputs in{analysis, args, graph_cosmetics(args.cosmetics),
                          analysis.set_criteria_flow_norm(args, flow_norm),
                          analysis.set_subjects_flow_norm(args, flow_norm)};
    mark_weighed(request.mode, result);
    progress.step = kAnalysisStep;
    my::StringSink scratch;
    if (auto performed = perform(request.mode, in, *output, scratch); !performed) {
        result.error = step_error(kAnalysisStep, performed.error());
        return;
    }
    if (args.normalization) normalize_after(request.mode, *output);
    result.results_text = report_text(request.mode, in, *output);
    result.output = std::move(*output);
}

}  // namespace

RunResult run_analysis(const RunRequest& request) {
    RunResult result;
    Progress progress;
    try {
        run_steps(request, result, progress);
    } catch (const std::bad_alloc&) {
        // What the steps held is given back as the failure leaves them; the caller keeps its
        // own state and shows why the run stopped.
        result.results_text.clear();
        result.output.reset();
        result.error = step_error(progress.step,
                                  progress.size ? not_enough_memory(*progress.size)
                                                : fmt::format(kNotEnoughMemoryForTable,
                                                              my::debug_text(request.args.file)));
    }
    return result;
}

}  // namespace table
