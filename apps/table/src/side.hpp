// One side of the table: the criteria (its columns) or the subjects (its rows). The table
// model, its builder, the exclusions and the results record keep the two sides in fields of
// the same shapes; a side descriptor names one side's fields and the words of its messages,
// so that one piece of code serves both sides and the per-side functions of the public
// headers stay thin entry points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/analysis.hpp"
#include "table/messages.hpp"
#include "table/table.hpp"
#include "table/table_builder.hpp"
#include "table/weight_reports.hpp"

namespace table {

struct SubjectsSide;

// The criteria: every criterion's line is a column, running across the subjects.
struct CriteriaSide {
    using Entity = Criterion;
    using Across = SubjectsSide;

    static constexpr std::string_view singular = "criterion";
    static constexpr std::string_view plural = "criteria";
    static constexpr std::string_view title = "Criteria";
    static constexpr std::string_view column = "crit";
    static constexpr std::string_view flow_norm_title = "\n Criteria flow norm:";

    static constexpr auto entities = &TableData::criteria;
    static constexpr auto lines = &TableData::criterion_columns;
    static constexpr auto full_graphs = &TableData::criteria_graphs;
    static constexpr auto ok = &TableExclusions::criterion_ok;
    static bool cell_ok(const TableExclusions& exclusions, std::size_t own, std::size_t across) {
        return exclusions.cell_ok(across, own);
    }

    static constexpr auto builder_entities = &TableBuilder::criteria;
    static constexpr auto builder_lines = &TableBuilder::criterion_columns;
    static constexpr auto next_index = &TableBuilder::next_criterion_index;
    static constexpr auto excluded = &TableBuilder::excluded_criteria;
    static constexpr auto table_flow_norms = &TableFlowNorm::criteria;

    static constexpr auto input_weights = &AnalysisOutput::criteria_input_weights;
    static constexpr auto weights = &AnalysisOutput::criteria_weights;
    static constexpr auto potentials = &AnalysisOutput::criteria_potentials;
    static constexpr auto graphs = &AnalysisOutput::criteria_graphs;
    static constexpr auto normalized = &AnalysisOutput::criteria_normalized;

    // The reports of a method that joins this side's graphs: the warning on its flow norms and
    // weights, and the potentials and weights it gives the side across.
    static constexpr auto warn_flow_norm = &warnings_criteria_flow_norm_with_weights;
    static constexpr auto print_results = &print_subjects_potentials_and_weights;

    static constexpr std::string_view out_of_range = kCriterionOutOfRange;
    static constexpr std::string_view short_line = kShortColumn;
    static constexpr std::string_view no_line = kNoCriterionData;
    static constexpr std::string_view not_in_log = kCriterionNotLogged;
    static constexpr std::string_view not_found = kCriterionNotFound;
    static constexpr std::string_view missing = kNoCriterionAtIndex;
    static constexpr std::string_view missing_for_weight = missing;
    static constexpr std::string_view bad_weights = kBadCriteriaWeights;
};

// The subjects: every subject's line is a row, running across the criteria.
struct SubjectsSide {
    using Entity = Subject;
    using Across = CriteriaSide;

    static constexpr std::string_view singular = "subject";
    static constexpr std::string_view plural = "subjects";
    static constexpr std::string_view title = "Subjects";
    static constexpr std::string_view column = "subj";
    static constexpr std::string_view flow_norm_title = "\n Subjects flow norm:";

    static constexpr auto entities = &TableData::subjects;
    static constexpr auto lines = &TableData::subject_rows;
    static constexpr auto full_graphs = &TableData::subjects_graphs;
    static constexpr auto ok = &TableExclusions::subject_ok;
    static bool cell_ok(const TableExclusions& exclusions, std::size_t own, std::size_t across) {
        return exclusions.cell_ok(own, across);
    }

    static constexpr auto builder_entities = &TableBuilder::subjects;
    static constexpr auto builder_lines = &TableBuilder::subject_rows;
    static constexpr auto next_index = &TableBuilder::next_subject_index;
    static constexpr auto excluded = &TableBuilder::excluded_subjects;
    static constexpr auto table_flow_norms = &TableFlowNorm::subjects;

    static constexpr auto input_weights = &AnalysisOutput::subjects_input_weights;
    static constexpr auto weights = &AnalysisOutput::subjects_weights;
    static constexpr auto potentials = &AnalysisOutput::subjects_potentials;
    static constexpr auto graphs = &AnalysisOutput::subjects_graphs;
    static constexpr auto normalized = &AnalysisOutput::subjects_normalized;

    static constexpr auto warn_flow_norm = &warnings_subjects_flow_norm_with_weights;
    static constexpr auto print_results = &print_criteria_potentials_and_weights;

    static constexpr std::string_view out_of_range = kSubjectOutOfRange;
    static constexpr std::string_view short_line = kShortRow;
    static constexpr std::string_view no_line = kNoSubjectData;
    static constexpr std::string_view not_in_log = kSubjectNotLogged;
    static constexpr std::string_view not_found = kSubjectNotFound;
    static constexpr std::string_view missing = kNoSubjectAtIndex;
    static constexpr std::string_view missing_for_weight = kNoSubjectAtIndexForWeight;
    static constexpr std::string_view bad_weights = kBadSubjectsWeights;
};

// The names of the side's entities that are not excluded, in declaration order.
template <typename Side>
std::vector<std::string> included_names(const TableData& table, const TableExclusions& exclusions) {
    std::vector<std::string> names;
    for (const auto& entity : table.*Side::entities) {
        if ((exclusions.*Side::ok)(entity.index)) names.push_back(entity.name);
    }
    return names;
}

}  // namespace table
