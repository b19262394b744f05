/*
 * A read-only monospace text box with no line wrapping, for showing text.
 */
#include "pellora/gui/text_view.hpp"

#include "pellora/gui/style.hpp"

namespace pellora {

TextView::TextView(const QString& accessible_name, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFont(text_style(TextStyle::monospace));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAccessibleName(accessible_name);
}

void TextView::showText(const QString& text) {
    // When the text has not changed, the document is not replaced, so the cursor and selection
    // stay where they are.
    if (toPlainText() == text) return;
    setPlainText(text);
}

}  // namespace pellora
