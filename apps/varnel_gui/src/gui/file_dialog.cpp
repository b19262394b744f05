/*
 * Supplies the default FileChooser by wrapping QFileDialog::getOpenFileName.
 */
#include "varnel_gui/gui/file_dialog.hpp"

#include <QFileDialog>
#include <QString>

namespace varnel_gui {

std::optional<std::string> open_flow_file(QWidget* parent, const std::filesystem::path& start) {
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QString(), QString::fromStdString(start.string()), "Text files (*.dat)");
    // Qt returns an empty string when the dialog is cancelled; that becomes nothing here.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace varnel_gui
