/*
 * A read-only text view with no frame and no scroll bars whose height follows its width: it wraps
 * at word boundaries, or anywhere inside a word too long for a line, and reports a height for each
 * width so layouts can grow it to fit. Each size hint measures a copy of the document built by
 * laid_out, with the same font, options and margin, so measuring never disturbs the layout on
 * screen. set_text replaces the text only when it changes and then tells the layout that the hints
 * have changed.
 */
#include "morvane/gui/wrapping_text.hpp"

#include <algorithm>
#include <cmath>

#include <QTextDocument>
#include <QTextOption>

namespace morvane {

namespace {

// The size of the text of `text` laid out with its font and options at `width`, or on unbroken
// lines when `width` is negative. A copy is laid out, so that the text shown keeps its layout.
QSizeF laid_out(const QTextDocument& text, qreal width) {
    QTextDocument copy;
    copy.setDefaultFont(text.defaultFont());
    copy.setDefaultTextOption(text.defaultTextOption());
    copy.setDocumentMargin(text.documentMargin());
    copy.setPlainText(text.toPlainText());
    copy.setTextWidth(width);
    return copy.size();
}

}  // namespace

WrappingText::WrappingText(const char* name, const QString& accessible, QWidget* parent)
    : QTextEdit(parent) {
    setObjectName(name);
    setAccessibleName(accessible);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // A zero margin is copied into every measured document too, so the hints below count only the
    // text and the frame.
    document()->setDocumentMargin(0);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets a layout ask heightForWidth for the wrapped height instead of
    // reserving the one-line sizeHint height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingText::set_text(const QString& text) {
    // Equal text skips setPlainText and the relayout and updateGeometry that would follow.
    if (text == toPlainText()) return;
    setPlainText(text);
    // Without this, the layout would keep the hints it computed for the previous text.
    updateGeometry();
}

QSize WrappingText::sizeHint() const {
    // A width of -1 gives the natural size, with each paragraph on one line.
    const QSizeF line = laid_out(*document(), -1);
    const int frame = 2 * frameWidth();
    return {static_cast<int>(std::ceil(line.width())) + frame,
            static_cast<int>(std::ceil(line.height())) + frame};
}

QSize WrappingText::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    // The minimum is one line holding at least the widest character of the font.
    return {fontMetrics().maxWidth() + frame, fontMetrics().height() + frame};
}

int WrappingText::heightForWidth(int width) const {
    const int frame = 2 * frameWidth();
    // The width is clamped to at least 1 because laid_out treats a negative width as no wrapping:
    // a width of 0 with no frame would otherwise measure the text unwrapped.
    const qreal inside = std::max(width - frame, 1);
    return static_cast<int>(std::ceil(laid_out(*document(), inside).height())) + frame;
}

}  // namespace morvane
