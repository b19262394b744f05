#include "table/table_run.hpp"

#include <fmt/format.h>

#include "engine/flow_arg_parser.hpp"
#include "my/numbers.hpp"
#include "my/string_sink.hpp"
#include "my/strings.hpp"
#include "table/methods.hpp"
#include "table/table_reader.hpp"
#include "table/weight_reports.hpp"

namespace table {

namespace {

FlowNormMap flow_norms_from_texts(const std::map<std::string, std::string>& texts) {
    FlowNormMap norms;
    for (const auto& [name, text] : texts) norms.emplace(name, my::parse_real(my::trim(text)));
    return norms;
}

RunResult failed(RunResult result, std::string_view prefix, const std::string& message) {
    result.error = fmt::format("{}: {}", prefix, message);
    return result;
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

RunResult run_analysis(const RunRequest& request) {
    RunResult result;
    my::StringSink scratch;
    engine::TableArgs args = request.args;
    if (!request.excluded_subjects.empty()) args.excluded_subjects = request.excluded_subjects;
    if (!request.excluded_criteria.empty()) args.excluded_criteria = request.excluded_criteria;
    if (!request.excluded_cells.empty()) {
        std::vector<std::string> cells;
        for (const auto& [subject, criterion] : request.excluded_cells) {
            cells.push_back(fmt::format("({},{})", subject, criterion));
        }
        args.excluded_cells = std::move(cells);
    }

    auto file = read_table_data(args);
    if (!file) return failed(std::move(result), "Read error", file.error());
    result.file_xrange = args.cosmetics.xrange;

    TableFlowNorm flow_norm = file->flow_norm;
    if (!args.flow_norm) {
        flow_norm.subjects = flow_norms_from_texts(request.subjects_flow_norm_texts);
        flow_norm.criteria = flow_norms_from_texts(request.criteria_flow_norm_texts);
    }

    TableBuilder& builder = file->builder;
    if (auto excluded = builder.parse_excluded_args(args); !excluded) {
        return failed(std::move(result), "Exclusion error", excluded.error());
    }
    auto table = std::move(builder).build_table_data();
    if (!table) return failed(std::move(result), "Build error", table.error());
    if (auto collected = table->collect_criteria_graphs(); !collected) {
        return failed(std::move(result), "Criteria graph error", collected.error());
    }
    if (auto collected = table->collect_subjects_graphs(); !collected) {
        return failed(std::move(result), "Subjects graph error", collected.error());
    }

    const Analysis analysis{*table, table->exclusions};
    auto output = analysis.set_default_output(args);
    if (!output) return failed(std::move(result), "Output init", output.error());
    const auto cosmetics = graph_cosmetics(args.cosmetics);
    const auto criteria_flow_norms = analysis.set_criteria_flow_norm(args, flow_norm);
    const auto subjects_flow_norms = analysis.set_subjects_flow_norm(args, flow_norm);

    tl::expected<void, std::string> performed;
    switch (request.mode) {
        case SolverMode::ByCriteria:
            result.subjects_weighed = true;
            performed = perform_by_criteria(analysis, cosmetics, criteria_flow_norms, args, *output,
                                            scratch);
            break;
        case SolverMode::BySubjects:
            result.criteria_weighed = true;
            performed = perform_by_subjects(analysis, cosmetics, subjects_flow_norms, args, *output,
                                            scratch);
            break;
        case SolverMode::Duality:
            result.subjects_weighed = result.criteria_weighed = true;
            performed = perform_duality_by_criteria(analysis, cosmetics, subjects_flow_norms,
                                                    criteria_flow_norms, args, *output, scratch);
            break;
        case SolverMode::SelfDuality:
            result.subjects_weighed = result.criteria_weighed = true;
            performed = perform_self_duality(analysis, cosmetics, subjects_flow_norms, args,
                                             *output, scratch);
            break;
    }
    if (!performed) return failed(std::move(result), "Analysis error", performed.error());

    if (args.normalization) {
        if (request.mode == SolverMode::ByCriteria || request.mode == SolverMode::Duality) {
            output->normalize_criteria_weights();
        } else if (request.mode == SolverMode::BySubjects) {
            output->normalize_subjects_weights();
        }
    }

    // A table the x range cannot stretch loses only its potentials table; the report stands.
    my::StringSink report;
    switch (request.mode) {
        case SolverMode::ByCriteria:
            warnings_criteria_flow_norm_with_weights(*output, criteria_flow_norms, report);
            (void)print_subjects_potentials_and_weights(*output, args, report);
            break;
        case SolverMode::BySubjects:
            warnings_subjects_flow_norm_with_weights(*output, subjects_flow_norms, report);
            (void)print_criteria_potentials_and_weights(*output, args, report);
            break;
        case SolverMode::Duality:
            print_criteria_weights(*output, args, report);
            print_subjects_weights(*output, args, report);
            print_error(*output, report);
            break;
        case SolverMode::SelfDuality:
            print_criteria_weights(*output, args, report);
            print_error(*output, report);
            break;
    }
    report.emit("");
    display_exclusions(analysis, report);
    result.results_text = report.take_text();
    result.output = std::move(*output);
    return result;
}

}  // namespace table
