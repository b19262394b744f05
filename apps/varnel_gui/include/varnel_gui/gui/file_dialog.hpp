// The file dialog of the potentials window, behind one function type so that another
// dialog (or a test's stand-in) can take its place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace varnel_gui {

// Shows a blocking dialog that picks one file, opened at `start`, and returns the chosen
// path as text, or nothing when the dialog was cancelled.
using FileChooser =
    std::function<std::optional<std::string>(QWidget* parent, const std::filesystem::path& start)>;

// The desktop's native open dialog where the platform offers one, with the single filter
// "Text files" (*.dat). An empty start folder opens at the working directory.
std::optional<std::string> open_flow_file(QWidget* parent, const std::filesystem::path& start);

}  // namespace varnel_gui
