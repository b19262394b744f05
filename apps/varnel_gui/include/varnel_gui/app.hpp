// The state of the potentials window and what its controls do to it, without any widget:
// the fields as typed, their validation, the arguments of a run built from them, and the
// outcome of the last runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "engine/flow_arg_parser.hpp"
#include "my/config.hpp"

namespace varnel_gui {

// The "Sorting" choice.
enum class GuiSort { Max, Min, Nosort };

// The aggregation choice; None means no aggregation is passed to the run.
enum class AggregationUi { None, Sum, Average };

inline constexpr GuiSort kGuiSorts[] = {GuiSort::Max, GuiSort::Min, GuiSort::Nosort};
inline constexpr AggregationUi kAggregations[] = {AggregationUi::None, AggregationUi::Sum,
                                                  AggregationUi::Average};

// The closed list shows "Max", "Min" or "Nosort"; the open list "Max first", "Min first",
// "Nosort".
std::string_view sort_name(GuiSort sort);
std::string_view sort_entry(GuiSort sort);

// "None", "Sum" or "Average", closed and open alike.
std::string_view aggregation_ui_name(AggregationUi aggregation);

// What a run returns: its texts, or its error text.
using RunOutcome = tl::expected<std::vector<std::string>, std::string>;

class MyApp {
  public:
    MyApp(std::filesystem::path base_dir, my::AppConfig config);

    // The keys of the fields whose text is refused, in this order: "base" (a text that is
    // not a number, or a number not above 1.0), "norm" (not a number, or not above 0),
    // "xrange" (both sides filled and either not a number or the lower not below the
    // upper). Empty fields are never refused; "nan" passes every comparison.
    std::vector<std::string> invalid_keys() const;

    // Run is offered when a flow file is named and no field is refused.
    bool run_enabled() const;

    // Sets the "Sorting" choice and the two sort flags that follow from it.
    void set_sort(GuiSort choice);

    // The arguments of a run from the fields: each number field that reads as a number, the
    // x range when both sides do, the aggregation unless None, the file as typed, no
    // configuration path, and the switches.
    engine::FlowArgs flow_args() const;

    // Where the file dialog opens: data_input_dir when something exists there, else
    // base_dir.
    std::filesystem::path browse_start() const;

    // The two texts shown while the file dialog is open: "base_dir: {}" and
    // "data_input_dir: {}".
    std::string base_dir_label() const;
    std::string data_input_dir_label() const;

    // A chosen file replaces file_path; a cancelled dialog (nothing) changes nothing.
    void choose_file(const std::optional<std::string>& chosen);

    // Builds the arguments, runs them (runner::run_with_args) and keeps the outcome.
    void run();

    // A success replaces output_lines and clears last_error; a failure sets last_error and
    // keeps the lines of the last successful run.
    void apply(RunOutcome outcome);

    std::filesystem::path base_dir;
    my::AppConfig config;
    std::string file_path;
    std::string base_text;
    std::string norm_text;
    std::string xrange_min_text;
    std::string xrange_max_text;
    std::vector<std::string> output_lines;
    std::optional<std::string> last_error;
    bool sort_output = false;
    bool reverse_sort_output = false;
    bool show_graph = false;
    bool draw_graph = false;
    bool flow_analysis = false;
    bool log_input = false;
    bool save_results = false;
    GuiSort sort = GuiSort::Nosort;
    AggregationUi aggregation = AggregationUi::None;
};

}  // namespace varnel_gui
