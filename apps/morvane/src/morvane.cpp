/*
 * Holds the state of the table-analysis window and the steps that change it. A file reply loads
 * only if it carries the latest ticket. load_file clears the table, reads and builds it through
 * the table library, and records which subjects, criteria and cells the file excludes. Clicks flip
 * inclusion maps keyed by name, where a name missing from a map counts as included; in
 * self-duality a subject and the criterion of the same name move together. run_request turns the
 * text fields and those maps into the arguments of a run, and run_analysis keeps the output or the
 * error.
 */
#include "morvane/morvane.hpp"

#include <fmt/format.h>

#include "morvane/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "table/messages.hpp"

namespace morvane {

namespace {

// Blank or surrounding-space-only text gives whatever parse_real makes of an empty string after
// trimming.
std::optional<double> number_of(const std::string& text) { return my::parse_real(my::trim(text)); }

bool blank(const std::string& text) { return my::trim(text).empty(); }

// A missing path or one whose bytes are not valid UTF-8 becomes empty text, so no invalid bytes
// reach the table arguments.
std::string utf8_path(const std::optional<std::filesystem::path>& path) {
    if (!path || !my::is_valid_utf8(path->native())) return {};
    return path->native();
}

// An absent name is first added as included, so its first flip excludes it; the new value is
// returned so the caller can mirror it.
bool flip(std::unordered_map<std::string, bool>& included, const std::string& name) {
    auto [entry, added] = included.try_emplace(name, true);
    entry->second = !entry->second;
    return entry->second;
}

// In self-duality the subject and the criterion of one name go together: the other map's
// entry, when it has one, follows.
void follow(std::unordered_map<std::string, bool>& other, const std::string& name, bool value) {
    // Only an existing entry is changed: a name that the other side doesn't have is never added to
    // it.
    if (auto entry = other.find(name); entry != other.end()) entry->second = value;
}

bool included_in(const std::unordered_map<std::string, bool>& included, const std::string& name) {
    const auto entry = included.find(name);
    // A name that was never recorded counts as included.
    return entry == included.end() || entry->second;
}

template <typename Entity>
std::vector<std::string> excluded_names(const std::vector<Entity>& entities,
                                        const std::unordered_map<std::string, bool>& included) {
    // The names come back in the order of `entities`, that is, table order.
    std::vector<std::string> names;
    for (const Entity& entity : entities) {
        if (!included_in(included, entity.name)) names.push_back(entity.name);
    }
    return names;
}

// The window's exclusions of one kind for a run: absent when they are the table file's (which
// the run applies anyway), else the whole list, even an empty one, so that what the grid shows
// excluded is what the run excludes.
template <typename Name>
std::optional<std::vector<Name>> unless_the_files(std::vector<Name> excluded,
                                                  const std::set<Name>& file_excluded) {
    // The lists are compared as sets, so order and repeats don't matter: excluded {b, a} against
    // the file's {a, b} gives nullopt.
    if (std::set<Name>(excluded.begin(), excluded.end()) == file_excluded) return std::nullopt;
    return excluded;
}

}  // namespace

// Each dialog gets a new ticket, and only the latest one is accepted: after tickets 1 and 2, a
// late reply for 1 is dropped.
std::uint64_t Morvane::start_file_dialog() {
    file_receiver = ++dialogs_started;
    return *file_receiver;
}

void Morvane::receive_file(std::uint64_t ticket, const std::optional<std::filesystem::path>& path) {
    // A reply with no path returns before the reset, so the ticket stays current. The reset comes
    // before loading, so a second reply with the same ticket loads nothing.
    if (!path || file_receiver != ticket) return;
    file_receiver.reset();
    load_file(*path);
}

// The inclusion maps, the file's exclusions and current_file are not cleared here; take_table and
// load_file replace them only when a load succeeds.
void Morvane::clear_table() {
    load_error.reset();
    run_error.reset();
    last_output.reset();
    results_text.clear();
    flow_norm_text.clear();
    criteria_flow_norm_texts.clear();
    subjects_flow_norm_texts.clear();
    file_criteria_flow_norms.clear();
    file_subjects_flow_norms.clear();
    subjects.clear();
    criteria.clear();
    cell_values.clear();
}

void Morvane::fill_blank_xrange(const std::optional<engine::Range>& xrange) {
    // The fields are filled only when both are blank, so a single typed bound such as min "0" with
    // max "" is left as the user wrote it.
    if (!xrange || !blank(xrange_min_text) || !blank(xrange_max_text)) return;
    xrange_min_text = my::plain_number(xrange->first);
    xrange_max_text = my::plain_number(xrange->second);
}

void Morvane::take_file_flow_norms(const table::TableFlowNorm& flow_norm) {
    // Each side is taken only when the file gives it; otherwise its texts stay empty from
    // clear_table. The file_ copies keep what the file gave.
    if (flow_norm.criteria) {
        criteria_flow_norm_texts = table::flow_norm_texts(*flow_norm.criteria);
        file_criteria_flow_norms = criteria_flow_norm_texts;
    }
    if (flow_norm.subjects) {
        subjects_flow_norm_texts = table::flow_norm_texts(*flow_norm.subjects);
        file_subjects_flow_norms = subjects_flow_norm_texts;
    }
}

void Morvane::take_table(const table::TableData& data) {
    subjects = data.subjects;
    criteria = data.criteria;
    // The rows are copied as subject_rows gives them; value_at looks them up by subject name.
    cell_values = {data.subject_rows.begin(), data.subject_rows.end()};
    subject_included.clear();
    criterion_included.clear();
    cell_included.clear();
    // Every name starts included, and then the file's exclusions are applied below.
    for (const auto& subject : subjects) subject_included.emplace(subject.name, true);
    for (const auto& criterion : criteria) criterion_included.emplace(criterion.name, true);

    file_excluded_subjects.clear();
    file_excluded_criteria.clear();
    file_excluded_cells.clear();
    // The file names its exclusions by index into subjects and criteria. They are stored by name
    // because the inclusion maps are keyed by name.
    for (std::size_t index : data.exclusions.subjects) {
        file_excluded_subjects.insert(subjects[index].name);
    }
    for (std::size_t index : data.exclusions.criteria) {
        file_excluded_criteria.insert(criteria[index].name);
    }
    for (const auto& [subject, criterion] : data.exclusions.cells) {
        file_excluded_cells.emplace(subjects[subject].name, criteria[criterion].name);
    }
    for (const auto& name : file_excluded_subjects) subject_included[name] = false;
    for (const auto& name : file_excluded_criteria) criterion_included[name] = false;
    for (const auto& cell : file_excluded_cells) cell_included[cell] = false;
}

void Morvane::load_file(std::filesystem::path path) {
    clear_table();
    // Arguments come from the current fields, and the file is then replaced with the new path.
    engine::TableArgs args = build_args();
    args.file = utf8_path(path);
    auto file = table::read_table_data(args);
    if (!file) {
        load_error = fmt::format(table::kStepFailed, table::kReadStep, file.error());
        return;
    }
    fill_blank_xrange(args.cosmetics.xrange);
    take_file_flow_norms(file->flow_norm);
    // The builder is moved out, so `file` must not use it after this line.
    auto data = std::move(file->builder).build_table_data();
    if (!data) {
        load_error = fmt::format(table::kStepFailed, table::kBuildStep, data.error());
        return;
    }
    take_table(*data);
    // current_file changes only on success, so after a failed load it still names the previous
    // file while the table is empty.
    current_file = std::move(path);
}

engine::TableArgs Morvane::build_args() const {
    engine::TableArgs args;
    args.cosmetics.base = number_of(base_text);
    args.cosmetics.arcs_norm = number_of(arcs_norm_text);
    const auto lo = number_of(xrange_min_text);
    const auto hi = number_of(xrange_max_text);
    // The x range is set only when both bounds parse; a single bound is dropped.
    if (lo && hi) args.cosmetics.xrange = engine::Range{*lo, *hi};
    args.cosmetics.log_input = log_input;
    // Each flag matches one SortOrder value, so at most one of the two is true.
    args.cosmetics.sort_output = sort_rovude == SortOrder::SortOutput;
    args.cosmetics.reverse_sort_output = sort_rovude == SortOrder::ReverseSort;
    // Aggregation None leaves the option unset rather than passing None on.
    if (aggregation_rovude != my::Aggregation::None)
        args.cosmetics.aggregation = aggregation_rovude;
    args.flow_norm = number_of(flow_norm_text);
    args.file = utf8_path(current_file);
    // The four flags compare against one mode, so at most one of them is set.
    args.by_criteria = solver_mode == table::SolverMode::ByCriteria;
    args.by_subjects = solver_mode == table::SolverMode::BySubjects;
    args.duality_by_criteria = solver_mode == table::SolverMode::Duality;
    args.self_duality = solver_mode == table::SolverMode::SelfDuality;
    args.init_to_ones = init_to_ones;
    args.normalization = normalization;
    args.save_markdown = save_markdown;
    return args;
}

table::RunRequest Morvane::run_request() const {
    table::RunRequest request;
    request.args = build_args();
    request.mode = solver_mode;
    request.excluded_subjects =
        unless_the_files(excluded_names(subjects, subject_included), file_excluded_subjects);
    request.excluded_criteria =
        unless_the_files(excluded_names(criteria, criterion_included), file_excluded_criteria);
    std::vector<table::CellName> excluded_cells;
    // cell_included only has cells that were clicked or excluded by the file; every entry set to
    // false is excluded.
    for (const auto& [cell, included] : cell_included) {
        if (!included) excluded_cells.push_back(cell);
    }
    request.excluded_cells = unless_the_files(std::move(excluded_cells), file_excluded_cells);
    request.subjects_flow_norm_texts = subjects_flow_norm_texts;
    request.criteria_flow_norm_texts = criteria_flow_norm_texts;
    return request;
}

void Morvane::run_analysis() {
    // Earlier results are dropped first, so a failing run shows no stale output.
    run_error.reset();
    last_output.reset();
    results_text.clear();
    auto result = table::run_analysis(run_request());
    fill_blank_xrange(result.file_xrange);
    // Every method weighs at least one side, so a run that reached its method says so.
    if (result.subjects_weighed || result.criteria_weighed) {
        // A run that failed before weighing anything keeps the earlier flags.
        subjects_weighed = result.subjects_weighed;
        criteria_weighed = result.criteria_weighed;
    }
    if (result.error) {
        run_error = std::move(result.error);
        return;
    }
    results_text = std::move(result.results_text);
    // show_results is set only by a successful run and is never cleared here.
    show_results = true;
    last_output = std::move(result.output);
    // The window shows no graph; the record's copies of the table's graphs (half a million
    // arcs per criterion of a thousand subjects) would only hold memory until the next run.
    last_output->criteria_graphs.clear();
    last_output->subjects_graphs.clear();
}

void Morvane::set_solver_mode(table::SolverMode mode) {
    // The merge happens only when entering self-duality; staying in it or leaving it changes no
    // exclusions.
    const bool merge =
        mode == table::SolverMode::SelfDuality && solver_mode != table::SolverMode::SelfDuality;
    solver_mode = mode;
    if (!merge) return;
    // Exclusions are gathered from both maps before any change: subject "a" excluded with
    // criterion "a" included leaves both excluded. A name on one side only stays as it was.
    std::vector<std::string> excluded;
    for (const auto* included : {&subject_included, &criterion_included}) {
        for (const auto& [name, on] : *included) {
            if (!on) excluded.push_back(name);
        }
    }
    for (const auto& name : excluded) {
        follow(subject_included, name, false);
        follow(criterion_included, name, false);
    }
}

void Morvane::click_criterion(const std::string& name) {
    const bool value = flip(criterion_included, name);
    // The clicked side is flipped first; in self-duality the criterion's new value is copied to
    // the subject of the same name.
    if (solver_mode == table::SolverMode::SelfDuality) follow(subject_included, name, value);
}

void Morvane::click_subject(const std::string& name) {
    const bool value = flip(subject_included, name);
    if (solver_mode == table::SolverMode::SelfDuality) follow(criterion_included, name, value);
}

bool Morvane::click_cell(const std::string& subject, const std::string& criterion) {
    // A cell with no value, or one the file excludes, is left as it is and reports false.
    if (!cell_clickable(subject, criterion)) return false;
    auto [entry, added] = cell_included.try_emplace({subject, criterion}, true);
    entry->second = !entry->second;
    return true;
}

bool Morvane::cell_clickable(const std::string& subject, const std::string& criterion) const {
    // A criterion name that isn't found has no index, so value_at gives nothing and the cell is
    // not clickable.
    return value_at(subject, criterion_index(criterion)).has_value() &&
           !file_excluded_cells.contains({subject, criterion});
}

std::optional<std::size_t> Morvane::criterion_index(const std::string& name) const {
    for (const auto& criterion : criteria) {
        // The first criterion with this name wins, and its stored index is returned rather than
        // its position in the list.
        if (criterion.name == name) return criterion.index;
    }
    return std::nullopt;
}

std::optional<double> Morvane::value_at(const std::string& subject,
                                        std::optional<std::size_t> index) const {
    const auto row = cell_values.find(subject);
    // An index past the end of a short row counts as missing, the same as an unknown subject or
    // criterion.
    if (row == cell_values.end() || !index || *index >= row->second.size()) return std::nullopt;
    return row->second[*index];
}

bool Morvane::subject_is_included(const std::string& name) const {
    return included_in(subject_included, name);
}

bool Morvane::criterion_is_included(const std::string& name) const {
    return included_in(criterion_included, name);
}

bool Morvane::cell_is_included(const std::string& subject, const std::string& criterion) const {
    const auto entry = cell_included.find({subject, criterion});
    return entry == cell_included.end() || entry->second;
}

std::string Morvane::file_label() const {
    if (!current_file) return {};
    // A path with no file name part, such as a root, is shown whole.
    const auto& shown = current_file->has_filename() ? current_file->filename() : *current_file;
    return my::utf8_lossy(shown.native());
}

std::string Morvane::results_heading() const {
    // Before any run, the method part of the heading is an empty string.
    return fmt::format(kResultsHeading, last_output ? last_output->method : std::string());
}

std::optional<std::string> Morvane::flow_norm_shown() const {
    // Text made only of spaces counts as no norm.
    if (blank(flow_norm_text)) return std::nullopt;
    return flow_norm_text;
}

std::optional<std::string> Morvane::saved_to_text() const {
    // A saved path is shown only in modes that offer saving, and only when it is present and not
    // empty.
    if (!saving_offered() || !last_output || !last_output->saved_path ||
        last_output->saved_path->empty()) {
        return std::nullopt;
    }
    return fmt::format(kSavedTo, *last_output->saved_path);
}

bool Morvane::saving_offered() const {
    return solver_mode == table::SolverMode::ByCriteria ||
           solver_mode == table::SolverMode::BySubjects;
}

}  // namespace morvane
