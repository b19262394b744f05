/*
 * Formats analysis results as fixed-width text lines sent to an OutputSink. It covers weight
 * tables, potential tables paired with weights, the iteration report, exclusion lists, initial
 * weights and flow norms, plus a fenced warning when flow norms meet weights other than one.
 * Columns are right-aligned with pad, and most numbers are rounded to four decimals. Sorting is
 * opt-in through the cosmetic sort flags: weight tables are sorted in the caller's own vector,
 * while potential rows are copied first and keep their 1-based position.
 */
#include "table/weight_reports.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "my/numbers.hpp"
#include "table/messages.hpp"

namespace table {

namespace {

// Markdown code fence that opens and closes the flow norm warning.
constexpr std::string_view kFence = "```";

// pad_left fills on the left, so every column is right-aligned to its width, as the test output
// shows.
std::string pad(std::string_view text, std::size_t width) { return my::pad_left(text, width); }

std::string dashes(std::size_t count) { return std::string(count, '-'); }

// Rounds before fixing to four places: -0.00004 prints as -0.0000, and NaN prints as NaN.
std::string rounded4(double x) { return my::fixed(my::round_to(x, 4), 4); }

// Stable order by `key`, from the largest or from the smallest; a key that is not a number
// goes last either way.
template <typename Row, typename Key>
void sort_rows(std::vector<Row>& rows, bool largest_first, Key key) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const double x = key(a);
        const double y = key(b);
        // a comes first only when it is a number and b is NaN. Two NaNs compare equal, so
        // stable_sort keeps their order and they end up last in either direction.
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return largest_first ? x > y : x < y;
    });
}

// From the largest with sort_output, from the smallest with reverse_sort_output.
template <typename Row, typename Key>
void sort_rows(std::vector<Row>& rows, const engine::TableArgs& args, Key key) {
    // Neither flag keeps the given order; with both set, sort_output wins and sorts from the
    // largest.
    if (!args.cosmetics.sort_output && !args.cosmetics.reverse_sort_output) return;
    sort_rows(rows, args.cosmetics.sort_output, key);
}

double weight_of(const NamedValues::value_type& entry) { return entry.second; }

// Sorting happens on `weights` itself, so the caller's vector stays reordered afterwards. Names
// are padded to 7 characters, and longer ones widen their row.
void print_weights(NamedValues& weights, const engine::TableArgs& args, bool criteria,
                   my::OutputSink& sink) {
    sink.emit(criteria ? "\n  Criteria weights:" : "\n  Subjects weights:");
    sink.emit(criteria ? fmt::format("   {} {}", pad("criterion", 11), pad("weight", 9))
                       : fmt::format("  {} {}", pad("subject", 12), pad("weight", 9)));
    sink.emit(fmt::format("  {} {}", pad(dashes(criteria ? 9 : 7), 12), pad(dashes(7), 9)));
    sort_rows(weights, args, weight_of);
    for (const auto& [name, weight] : weights) {
        sink.emit(fmt::format("       {} {}", pad(name, 7), pad(rounded4(weight), 9)));
    }
}

// position is the entry's 1-based place before sorting, so after reordering it still names the
// original entity.
struct PotentialRow {
    std::size_t position;
    std::string name;
    double potential;
    double weight;
};

tl::expected<void, std::string> print_potentials(const NamedValues& potentials,
                                                 const NamedValues& weights,
                                                 const engine::TableArgs& args,
                                                 std::string_view column, my::OutputSink& sink) {
    // With an xrange the potentials are stretched on a copy; a stretch failure returns before any
    // line is emitted.
    NamedValues shown = potentials;
    if (args.cosmetics.xrange) {
        auto stretched = AnalysisOutput::stretch_potentials(shown, *args.cosmetics.xrange);
        if (!stretched) return tl::unexpected(std::move(stretched.error()));
        shown = std::move(*stretched);
    }
    std::vector<PotentialRow> rows;
    // Potentials and weights are paired by position up to the shorter list, so four potentials
    // with three weights print three rows.
    for (std::size_t i = 0; i < shown.size() && i < weights.size(); ++i) {
        rows.push_back({i + 1, shown[i].first, shown[i].second, weights[i].second});
    }
    sink.emit(fmt::format("    {} {}  {} {}", pad("idx", 3), pad(column, 8), pad("potential", 9),
                          pad("weights", 9)));
    sink.emit(fmt::format("    {}   {}  {}   {}", dashes(3), dashes(6), dashes(9), dashes(7)));
    sort_rows(rows, args, [](const PotentialRow& row) { return row.potential; });
    for (const auto& row : rows) {
        // The weight is fixed to four places without round_to, unlike the potential.
        sink.emit(fmt::format("     {} {}   {}  {}", pad(std::to_string(row.position), 2),
                              pad(row.name, 8), pad(rounded4(row.potential), 8),
                              pad(my::fixed(row.weight, 4), 8)));
    }
    return {};
}

// True when any weight's magnitude differs from 1, so 1 and -1 both count as one. NaN counts as
// other, and an empty list gives false.
bool has_weight_other_than_one(const NamedValues& weights) {
    return std::any_of(weights.begin(), weights.end(),
                       [](const auto& entry) { return !(std::fabs(entry.second) == 1.0); });
}

void print_flow_norm_warning(std::string_view kind, my::OutputSink& sink) {
    sink.emit(std::string(kFence));
    // kind "criteria" prints as Criteria; any other kind prints Subjects.
    sink.emit(fmt::format(kFlowNormalized, kind == "criteria" ? "Criteria" : "Subjects"));
    sink.emit(fmt::format(kAvoidWeights, kind));
    sink.emit(std::string(kIfNotNecessary));
    sink.emit(std::string(kFence));
}

}  // namespace

// Sorts the same way as the weight tables, but takes the direction directly instead of from the
// cosmetic flags.
void sort_by_weight(NamedValues& weights, bool largest_first) {
    sort_rows(weights, largest_first, weight_of);
}

void print_criteria_weights(AnalysisOutput& output, const engine::TableArgs& args,
                            my::OutputSink& sink) {
    print_weights(output.criteria_weights, args, true, sink);
}

void print_subjects_weights(AnalysisOutput& output, const engine::TableArgs& args,
                            my::OutputSink& sink) {
    print_weights(output.subjects_weights, args, false, sink);
}

tl::expected<void, std::string> print_criteria_potentials_and_weights(const AnalysisOutput& output,
                                                                      const engine::TableArgs& args,
                                                                      my::OutputSink& sink) {
    return print_potentials(output.criteria_potentials, output.criteria_weights, args, "crit",
                            sink);
}

tl::expected<void, std::string> print_subjects_potentials_and_weights(const AnalysisOutput& output,
                                                                      const engine::TableArgs& args,
                                                                      my::OutputSink& sink) {
    return print_potentials(output.subjects_potentials, output.subjects_weights, args, "subj",
                            sink);
}

void print_error(const AnalysisOutput& output, my::OutputSink& sink) {
    // When step equals max_step - 1 it is shown as step + 1 with the max-step warning; otherwise
    // step is shown as stored, with the error bound. For example, 49 of 50 prints 50/50 and the
    // warning, while 48 prints 48/50.
    const auto& [step, max_step, err] = output.iterations;
    if (step + 1 == max_step) {
        sink.emit(fmt::format("  {}: {}/{}", kStepLabel, step + 1, max_step));
        sink.emit(fmt::format(kMaxStepAchieved, max_step));
        sink.emit(std::string(kReduceTheBase));
    } else {
        sink.emit(fmt::format("  {}: {}/{}\n  {} < {}", kStepLabel, step, max_step, kErrLabel,
                              my::exponent_number(err)));
    }
}

void warnings_criteria_flow_norm_with_weights(const AnalysisOutput& output,
                                              const FlowNorms& flow_norms, my::OutputSink& sink) {
    // Warns only when some criterion input weight is not ±1 and the criteria norms are present and
    // non-empty.
    if (has_weight_other_than_one(output.criteria_input_weights) && flow_norms &&
        !flow_norms->empty()) {
        print_flow_norm_warning("criteria", sink);
    }
}

void warnings_subjects_flow_norm_with_weights(const AnalysisOutput& output,
                                              const FlowNorms& flow_norms, my::OutputSink& sink) {
    // Unlike the criteria check, an engaged but empty norm map is enough to warn for subjects.
    if (has_weight_other_than_one(output.subjects_input_weights) && flow_norms) {
        print_flow_norm_warning("subjects", sink);
    }
}

void display_exclusions(const Analysis& analysis, my::OutputSink& sink) {
    const auto& table = analysis.table;
    const auto& exclusions = analysis.exclusions;
    std::vector<std::string> subjects;
    // Subjects and criteria are listed in table declaration order; cells follow the exclusion
    // set's ordering by (subject, criterion) index pair.
    for (const auto& subject : table.subjects) {
        if (!exclusions.subject_ok(subject.index)) subjects.push_back(subject.name);
    }
    std::vector<std::string> criteria;
    for (const auto& criterion : table.criteria) {
        if (!exclusions.criterion_ok(criterion.index)) criteria.push_back(criterion.name);
    }
    std::vector<std::string> cells;
    for (const auto& [subject, criterion] : exclusions.cells) {
        // The cell's indices index straight into the table's subject and criterion vectors.
        cells.push_back(
            fmt::format("({},{})", table.subjects[subject].name, table.criteria[criterion].name));
    }
    if (!subjects.empty())
        sink.emit(fmt::format("  Excluded subjects: {}", fmt::join(subjects, ",")));
    if (!criteria.empty())
        sink.emit(fmt::format("  Excluded criteria: {}", fmt::join(criteria, ",")));
    if (!cells.empty()) sink.emit(fmt::format("  Excluded cells: {}", fmt::join(cells, ", ")));
    // A blank line ends the block even when nothing is excluded.
    sink.emit("");
}

void print_initial_weights(const NamedValues& input, const NamedValues& weights, bool normalized,
                           std::string_view kind, std::string_view column, my::OutputSink& sink) {
    sink.emit(fmt::format("\nInitial {} weights:", kind));
    // Normalized mode names rows from `weights` and shows input and normalized values rounded to
    // four places, up to the shorter list. Plain mode names rows from `input` and prints values
    // unrounded.
    if (normalized) {
        sink.emit(fmt::format("{} {} {} {}", pad("idx", 5), pad(column, 12), pad("input", 9),
                              pad("normalized", 12)));
        sink.emit(fmt::format(" {} {} {} {}", pad(dashes(4), 3), pad(dashes(8), 12),
                              pad(dashes(7), 9), pad(dashes(10), 12)));
        for (std::size_t i = 0; i < input.size() && i < weights.size(); ++i) {
            sink.emit(fmt::format(" {:>4} {} {} {}", i + 1, pad(weights[i].first, 12),
                                  pad(my::plain_number(my::round_to(input[i].second, 4)), 9),
                                  pad(my::plain_number(my::round_to(weights[i].second, 4)), 12)));
        }
    } else {
        sink.emit(fmt::format("{} {} {}", pad("idx", 5), pad(column, 12), pad("input", 9)));
        sink.emit(
            fmt::format(" {} {} {}", pad(dashes(4), 3), pad(dashes(8), 12), pad(dashes(7), 9)));
        for (std::size_t i = 0; i < input.size(); ++i) {
            sink.emit(fmt::format(" {:>4} {} {}", i + 1, pad(input[i].first, 12),
                                  pad(my::plain_number(input[i].second), 9)));
        }
    }
}

void print_flow_norm_block(const std::vector<std::string>& names, const FlowNormMap& norms,
                           std::string_view title, std::string_view column, my::OutputSink& sink) {
    sink.emit(std::string(title));
    sink.emit(fmt::format("{} {}", pad(column, 12), pad("flow_norm", 8)));
    sink.emit(fmt::format("{} {}", pad(dashes(8), 12), pad(dashes(9), 8)));
    for (const auto& name : names) {
        const auto found = norms.find(name);
        // Names with no entry or with an empty norm are skipped; rows follow `names`, not the
        // map's order.
        if (found == norms.end() || !found->second) continue;
        sink.emit(fmt::format("{} {} ", pad(name, 12), pad(my::plain_number(*found->second), 9)));
    }
}

}  // namespace table
