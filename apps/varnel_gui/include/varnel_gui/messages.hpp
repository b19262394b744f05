// The texts of the potentials window that its state and its widgets show, worded here once.
// {} marks where a value goes.
#pragma once

#include <string_view>

namespace varnel_gui {

// The window's title, which is also its heading.
inline constexpr std::string_view kWindowTitle = "Varnel";

// Beside a field whose text the run would refuse.
inline constexpr std::string_view kBaseWarning = "⚠ must be > 1.0";
inline constexpr std::string_view kNormWarning = "⚠ must be > 0";
inline constexpr std::string_view kXrangeWarning = "⚠ min must be < max";

// The folders the window runs with.
inline constexpr std::string_view kBaseDirLabel = "base_dir: {}";
inline constexpr std::string_view kDataInputDirLabel = "data_input_dir: {}";

}  // namespace varnel_gui
