// One run of the table analysis as the table window starts it: the settings record built
// from the window, the table read afresh from disk, the window's exclusions and flow norms,
// the table model and its graphs, the results record, the chosen method, normalisation and
// the report text. The first failing step stops the run with its message behind a prefix
// naming the step ("Read error: {}", "Exclusion error: {}", "Build error: {}", "Criteria
// graph error: {}", "Subjects graph error: {}", "Output init: {}", "Analysis error: {}").
// A run whose graphs clearly cannot fit in the memory available is refused before they are
// built ("Output init: " and table::not_enough_memory), and a run that runs out of memory
// all the same fails with that message behind the prefix of the step it was in (before the
// table is known: "not enough memory for the table file {path in quoted form}").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/common_args.hpp"
#include "engine/table_arg_parser.hpp"
#include "table/analysis.hpp"

namespace table {

enum class SolverMode : std::uint8_t {
    ByCriteria = 0,
    BySubjects = 1,
    Duality = 2,
    SelfDuality = 3
};

// What the window hands to a run.
struct RunRequest {
    // As the window builds it from its fields (exclusion lists absent).
    engine::TableArgs args;
    SolverMode mode = SolverMode::ByCriteria;
    // The window's exclusions; a list that is present replaces the file's of its kind, even
    // when empty, and an absent one leaves the file's.
    std::optional<std::vector<std::string>> excluded_subjects;
    std::optional<std::vector<std::string>> excluded_criteria;
    // (subject name, criterion name)
    std::optional<std::vector<std::pair<std::string, std::string>>> excluded_cells;
    // The per-name flow-norm fields, used when the overall flow norm is absent: a text that
    // does not read as a number (blank included) gives that name no flow norm.
    std::map<std::string, std::string> subjects_flow_norm_texts;
    std::map<std::string, std::string> criteria_flow_norm_texts;
};

// What a run leaves for the window.
struct RunResult {
    // The first failure, behind its step's prefix; nothing else below is set then except
    // the weighed flags (when the method was reached) and file_xrange.
    std::optional<std::string> error;
    std::string results_text;
    std::optional<AnalysisOutput> output;
    bool subjects_weighed = false;
    bool criteria_weighed = false;
    // The x range the record held after the table was read; the window writes it into its
    // x-range fields when both are blank.
    std::optional<engine::Range> file_xrange;
};

RunResult run_analysis(const RunRequest& request);

// The texts of the window's per-name flow-norm fields for the flow norms a table file gives:
// the plain number text of each norm, the empty text for a name without one.
std::map<std::string, std::string> flow_norm_texts(const FlowNormMap& norms);

// The solver's options from the record's: base 1.5 and aggregation None when absent.
engine::GraphCosmetics graph_cosmetics(const engine::GraphCosmeticsArgs& args);

}  // namespace table
