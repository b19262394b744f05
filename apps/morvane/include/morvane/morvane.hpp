// The state of the table window and what its controls do to it, without any widget: the
// loaded table, the option fields as typed, the exclusions chosen by clicks, the last run's
// results, and the texts the panels show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/table_arg_parser.hpp"
#include "my/structs.hpp"
#include "table/analysis.hpp"
#include "table/table.hpp"
#include "table/table_reader.hpp"
#include "table/table_run.hpp"

namespace morvane {

// The sort radio buttons: "No sort", "Sort output" (largest weight first), "Reverse sort".
enum class SortOrder : std::uint8_t { NoSort = 0, SortOutput = 1, ReverseSort = 2 };

// The state a table window keeps. Fields are the window's public state; every control reads
// or writes them directly and calls the operations below.
class Morvane {
  public:
    // The ticket of the last "📂 Open…" click's dialog; only that dialog's choice is taken.
    std::optional<std::uint64_t> file_receiver;
    std::vector<table::Subject> subjects;
    std::vector<table::Criterion> criteria;
    std::string flow_norm_text;
    std::string base_text;
    std::string arcs_norm_text;
    std::string xrange_min_text;
    std::string xrange_max_text;
    std::string results_text;
    std::optional<std::filesystem::path> current_file;
    std::optional<std::string> load_error;
    std::optional<table::AnalysisOutput> last_output;
    std::optional<std::string> run_error;
    // One list per subject, by criterion index; an absent value is a missing one.
    std::unordered_map<std::string, table::Values> cell_values;
    // false = excluded; a name without an entry is included.
    std::unordered_map<std::string, bool> subject_included;
    std::unordered_map<std::string, bool> criterion_included;
    std::map<table::CellName, bool> cell_included;
    std::map<std::string, std::string> criteria_flow_norm_texts;
    std::map<std::string, std::string> subjects_flow_norm_texts;
    std::map<std::string, std::string> file_criteria_flow_norms;
    std::map<std::string, std::string> file_subjects_flow_norms;
    std::set<std::string> file_excluded_subjects;
    std::set<std::string> file_excluded_criteria;
    std::set<table::CellName> file_excluded_cells;
    bool save_markdown = false;
    bool flow_norms_open = false;
    bool log_input = false;
    bool init_to_ones = false;
    bool normalization = false;
    bool criteria_weighed = false;
    bool subjects_weighed = false;
    bool show_results = false;
    my::Aggregation aggregation_rovude = my::Aggregation::None;
    SortOrder sort_rovude = SortOrder::NoSort;
    table::SolverMode solver_mode = table::SolverMode::ByCriteria;
    // Open clicks so far, so that every dialog gets a ticket of its own.
    std::uint64_t dialogs_started = 0;

    // A table counts as loaded when it has subjects; the grid and Run depend on it.
    bool table_loaded() const { return !subjects.empty(); }

    // An "📂 Open…" click: a new ticket replaces file_receiver, so an earlier dialog still
    // open can no longer deliver. Returns the ticket for the new dialog.
    std::uint64_t start_file_dialog();
    // A dialog's answer: a path chosen in the dialog of the current ticket is loaded and the
    // ticket dropped; a cancelled dialog (nothing) or an outdated ticket changes nothing.
    void receive_file(std::uint64_t ticket, const std::optional<std::filesystem::path>& path);

    // Reads the table at `path` and resets the state from it: the table, its values, the
    // file's exclusions (as the include maps), its flow norms (as the per-name fields) and its
    // x range (into the two x-range fields when both are blank). Clears the results first. A
    // failure leaves "Read error: {}" or "Build error: {}" in load_error, no table, and
    // current_file as it was, so that Reload reads that file again.
    void load_file(std::filesystem::path path);

    // The settings of a run from the fields: each number field trimmed and read as a real
    // (absent when it does not read), the x range only when both ends read, the aggregation
    // unless None, the file as UTF-8 text (empty when absent or not UTF-8), the method flag of
    // solver_mode, and the three check boxes; no exclusion lists.
    engine::TableArgs build_args() const;

    // One run of the analysis (table::run_analysis) from the fields and the include maps; the
    // exclusions of a kind that differ from the table file's replace the file's, even when
    // none is left.
    // Clears the last results first; a success keeps the report, the results record (without
    // its graphs) and shows the Results panel; a failure keeps only its message in run_error. Fills
    // blank x-range fields from the file's x range, and sets the weighed flags once the method was
    // reached.
    void run_analysis();

    // A click on a solver mode radio button. Switching to self-duality from another mode
    // merges the include maps: a name excluded in either map becomes excluded in both, where
    // that map has it.
    void set_solver_mode(table::SolverMode mode);

    // Clicks on a criterion header, a subject name and a value cell: each flips its include
    // entry (a missing one counts as included, so the first click excludes). In
    // self-duality mode a criterion's new value is copied to a subject of the same name
    // that has an entry, and the other way round.
    void click_criterion(const std::string& name);
    void click_subject(const std::string& name);
    // A cell is flipped whatever its subject and criterion, but only when it is a button: a
    // cell without a value, or one the table file excludes (the file applies it on every
    // run), is not, and the click changes nothing. Returns whether the cell was flipped.
    bool click_cell(const std::string& subject, const std::string& criterion);
    bool cell_clickable(const std::string& subject, const std::string& criterion) const;

    // The criterion's index in the subjects' value lists; nothing for a name the table lacks.
    std::optional<std::size_t> criterion_index(const std::string& name) const;
    // The value of `subject` at criterion index `index`; nothing for a missing value, or a
    // subject or index the table lacks.
    std::optional<double> value_at(const std::string& subject,
                                   std::optional<std::size_t> index) const;

    bool subject_is_included(const std::string& name) const;
    bool criterion_is_included(const std::string& name) const;
    bool cell_is_included(const std::string& subject, const std::string& criterion) const;

    // The file name shown in the top panel (the whole path when it has none, invalid UTF-8
    // replaced); empty without a current file.
    std::string file_label() const;

    // The Results panel's texts: "Results ({})" with the record's method; the "Flow norm:"
    // value (the typed text, or nothing when it is blank, shown as a red "x"); and
    // "💾 Saved to: {}" when a by-criteria or by-subjects run wrote its results file.
    std::string results_heading() const;
    std::optional<std::string> flow_norm_shown() const;
    std::optional<std::string> saved_to_text() const;

    // Whether the "💾 Save results (.md)" check box is offered: for the first two methods.
    bool saving_offered() const;

  private:
    void clear_table();
    void fill_blank_xrange(const std::optional<engine::Range>& xrange);
    void take_file_flow_norms(const table::TableFlowNorm& flow_norm);
    void take_table(const table::TableData& data);
    table::RunRequest run_request() const;
};

}  // namespace morvane
