/*
 * Opens a modeless file dialog for .txt tables and hands the outcome to a callback: the chosen
 * path, or nullopt when the dialog is cancelled. dialog_start gives the folder the dialog opens
 * in.
 */
#include "morvane/gui/file_dialog.hpp"

#include <memory>
#include <system_error>

#include <QFile>
#include <QFileDialog>
#include <QString>

namespace morvane {

void open_table_dialog(QWidget* parent, const std::filesystem::path& start, FileAnswer answer) {
    auto* dialog = new QFileDialog(parent, QString(), QString::fromStdString(start.string()),
                                   "Table files (*.txt)");
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Deleted when closed, which also drops the connections made to it below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modeless: the window goes on answering, and a second Open may supersede this dialog.
    dialog->setWindowModality(Qt::NonModal);
    // Either signal may come first; the answer is given once.
    auto pending = std::make_shared<FileAnswer>(std::move(answer));
    // The callback is moved out and cleared before it runs, so any later signal, even one raised
    // during the call, finds it empty.
    const auto reply = [pending](const std::optional<std::filesystem::path>& path) {
        if (!*pending) return;
        FileAnswer once = std::move(*pending);
        *pending = nullptr;
        once(path);
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [reply](const QString& file) {
        // encodeName gives the file system's 8-bit form of the name for the path.
        reply(std::filesystem::path(QFile::encodeName(file).toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [reply] { reply(std::nullopt); });
    dialog->show();
}

std::filesystem::path dialog_start() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    // When the current folder cannot be found, the dialog starts from ".".
    if (error) return ".";
    return folder;
}

}  // namespace morvane
