/*
 * Small building blocks for panels: a UTF-8 to Qt text conversion, text colouring through the
 * palette, a plain separator line, a plain-text selectable label, and a minimum width that keeps
 * wrapped words whole. The widget makers return new widgets without a parent, left to the caller
 * or the layout they are added to.
 */
#include "window_kit/widgets.hpp"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace window_kit {

QString text_of(std::string_view text) {
    // The explicit length means the text need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void set_text_colour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    // All three text roles are set, so the colour holds whichever role the widget's style paints
    // its text with.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QFrame* separator(Qt::Orientation orientation) {
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // The plain line is drawn in the palette's Mid colour, rgb(45,45,45) under the dark look.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel* text_label(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text makes markup-like text, such as a path with angle brackets, show literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void keep_words_whole(QLabel& label) {
    // Laid out one pixel wide, the text stands one word a line: the widest line is the
    // longest word.
    const QRect words = label.fontMetrics().boundingRect(QRect(0, 0, 1, QWIDGETSIZE_MAX),
                                                         Qt::TextWordWrap, label.text());
    const QMargins margins = label.contentsMargins();
    // Margins count on both sides: a longest word of 80 px, no contents margins and a margin of 4
    // give a minimum width of 88.
    label.setMinimumWidth(words.width() + margins.left() + margins.right() + 2 * label.margin());
}

}  // namespace window_kit
