// The texts of the table window that its state and more than one of its files show, each
// worded here once. {} marks where a value goes.
#pragma once

#include <string_view>

namespace morvane {

// The window's title, which is also the application's name.
inline constexpr std::string_view kWindowTitle = "Table Analysis";

// The Results panel: the record's method, and the results file a run wrote.
inline constexpr std::string_view kResultsHeading = "Results ({})";
inline constexpr std::string_view kSavedTo = "💾 Saved to: {}";

}  // namespace morvane
