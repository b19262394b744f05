// The open dialog of the table window, behind one function type so that another dialog (or a
// test's stand-in) can take its place. The dialog does not block the window: it answers later
// through the callback it was given.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace morvane {

// Called once with the chosen file, or with nothing when the dialog was cancelled.
using FileAnswer = std::function<void(const std::optional<std::filesystem::path>&)>;

// Shows a dialog that picks one file, opened at `start`, and returns at once; `answer` gets
// the outcome when the user closes the dialog.
using FileDialogOpener =
    std::function<void(QWidget* parent, const std::filesystem::path& start, FileAnswer answer)>;

// The desktop's native open dialog where the platform offers one, with the single filter
// "Table files" (*.txt), window-modeless; it deletes itself when closed.
void open_table_dialog(QWidget* parent, const std::filesystem::path& start, FileAnswer answer);

// Where the dialog opens: the working directory, or "." when it cannot be determined.
std::filesystem::path dialog_start();

}  // namespace morvane
