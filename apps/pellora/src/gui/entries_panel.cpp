/*
 * A section, closed at first, that shows the saved entries text; refresh copies the title, the
 * text and the greatest height from the App.
 */
#include "pellora/gui/entries_panel.hpp"

#include <QVBoxLayout>

#include "pellora/app.hpp"
#include "pellora/gui/text_view.hpp"

namespace pellora {

EntriesPanel::EntriesPanel(QWidget* parent)
    : CollapsibleSection("Saved entries (0)", false, parent),
      text_(new TextView("Saved entries", this)) {
    body()->addWidget(text_);
}

void EntriesPanel::refresh(const App& app) {
    setTitle(QString::fromStdString(app.saved_entries_title()));
    text_->showText(QString::fromStdString(app.saved_entries_text()));
    text_->setMaximumHeight(static_cast<int>(app.entries_height));
}

}  // namespace pellora
