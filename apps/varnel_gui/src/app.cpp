/*
 * Keeps the potentials window's state free of widgets: display names for the two choices, checks
 * on the typed fields, the run arguments built from them, and the outcome of the last run.
 * invalid_keys and flow_args read the same texts through my::parse_real. A filled base or norm
 * text that flow_args would drop as unreadable is therefore one that invalid_keys refuses. run
 * chains flow_args, runner::run_with_args and apply, so output_lines and last_error change only
 * through apply.
 */
#include "varnel_gui/app.hpp"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "my/numbers.hpp"
#include "varnel_gui/messages.hpp"
#include "varnel_gui/runner.hpp"

namespace varnel_gui {

namespace {

// A filled field is refused when it is not a number or fails `accepted`. Comparisons with
// not-a-number are false, so written as refusals they let "nan" through.
template <typename Refused>
bool refused(const std::string& text, Refused refuses) {
    // An empty field leaves its option out of the run, so it is never refused.
    if (text.empty()) return false;
    const auto value = my::parse_real(text);
    // Unreadable text is refused before `refuses` is called. For base, "2" passes (2 <= 1.0 is
    // false) and "1" is refused.
    return !value || refuses(*value);
}

}  // namespace

// Nosort breaks out to the final return, so any value the cases do not match also gets a name and
// every path returns.
std::string_view sort_name(GuiSort sort) {
    switch (sort) {
        case GuiSort::Max:
            return "Max";
        case GuiSort::Min:
            return "Min";
        case GuiSort::Nosort:
            break;
    }
    return "Nosort";
}

std::string_view sort_entry(GuiSort sort) {
    switch (sort) {
        case GuiSort::Max:
            return "Max first";
        case GuiSort::Min:
            return "Min first";
        case GuiSort::Nosort:
            break;
    }
    return "Nosort";
}

std::string_view aggregation_ui_name(AggregationUi aggregation) {
    switch (aggregation) {
        case AggregationUi::Sum:
            return "Sum";
        case AggregationUi::Average:
            return "Average";
        case AggregationUi::None:
            break;
    }
    return "None";
}

MyApp::MyApp(std::filesystem::path base_dir, my::AppConfig config)
    : base_dir(std::move(base_dir)), config(std::move(config)) {}

std::vector<std::string> MyApp::invalid_keys() const {
    std::vector<std::string> keys;
    // Base must be above 1.0: "1.0" is refused and "1.01" passes. "nan" passes because NaN <= 1.0
    // is false.
    if (refused(base_text, [](double base) { return base <= 1.0; })) keys.emplace_back("base");
    if (refused(norm_text, [](double norm) { return norm <= 0.0; })) keys.emplace_back("norm");
    // Only a range with both sides filled is checked. One side alone is not refused, and flow_args
    // then passes no range.
    if (!xrange_min_text.empty() && !xrange_max_text.empty()) {
        const auto lo = my::parse_real(xrange_min_text);
        const auto hi = my::parse_real(xrange_max_text);
        // Equal bounds are refused: "2" and "2" give lo >= hi. A NaN side makes the comparison
        // false, so it passes.
        if (!lo || !hi || *lo >= *hi) keys.emplace_back("xrange");
    }
    return keys;
}

// file_path only has to be non-empty; whether the file exists is not checked here.
bool MyApp::run_enabled() const { return !file_path.empty() && invalid_keys().empty(); }

// Max sets only sort_output, Min only reverse_sort_output, and Nosort clears both, so this call
// never leaves both true.
void MyApp::set_sort(GuiSort choice) {
    sort = choice;
    sort_output = choice == GuiSort::Max;
    reverse_sort_output = choice == GuiSort::Min;
}

engine::FlowArgs MyApp::flow_args() const {
    engine::FlowArgs args;
    engine::GraphCosmeticsArgs& options = args.cosmetics;
    // parse_real gives nothing for empty or unreadable text, which leaves the option absent; the
    // runner then uses its defaults, such as base 1.5.
    options.base = my::parse_real(base_text);
    options.arcs_norm = my::parse_real(norm_text);
    const auto lo = my::parse_real(xrange_min_text);
    const auto hi = my::parse_real(xrange_max_text);
    // The range is built without checking its order; through the window, only run_enabled keeps a
    // refused range from reaching a run.
    if (lo && hi) options.xrange = engine::Range{*lo, *hi};
    options.log_input = log_input;
    options.sort_output = sort_output;
    options.reverse_sort_output = reverse_sort_output;
    switch (aggregation) {
        case AggregationUi::Sum:
            options.aggregation = my::Aggregation::Sum;
            break;
        case AggregationUi::Average:
            options.aggregation = my::Aggregation::Average;
            break;
        // None leaves options.aggregation as it was default-constructed.
        case AggregationUi::None:
            break;
    }
    args.file = file_path;
    args.draw_graph = draw_graph;
    args.show_graph = show_graph;
    args.flow_analysis = flow_analysis;
    args.save_results = save_results;
    return args;
}

// The error_code overload keeps exists from throwing; a failed check counts as absent and falls
// back to base_dir.
std::filesystem::path MyApp::browse_start() const {
    std::error_code error;
    if (std::filesystem::exists(config.paths.data_input_dir, error)) {
        return config.paths.data_input_dir;
    }
    return base_dir;
}

// With the plain configuration name base_dir is empty, and the label reads "base_dir: ".
std::string MyApp::base_dir_label() const { return fmt::format(kBaseDirLabel, base_dir.string()); }

std::string MyApp::data_input_dir_label() const {
    return fmt::format(kDataInputDirLabel, config.paths.data_input_dir);
}

// A cancelled dialog gives nothing, and the typed path stays.
void MyApp::choose_file(const std::optional<std::string>& chosen) {
    if (chosen) file_path = *chosen;
}

void MyApp::run() { apply(runner::run_with_args(flow_args())); }

// On failure output_lines stays, so the panel can show the error above the last successful lines.
void MyApp::apply(RunOutcome outcome) {
    if (outcome) {
        output_lines = std::move(*outcome);
        last_error.reset();
    } else {
        last_error = std::move(outcome.error());
    }
}

}  // namespace varnel_gui
