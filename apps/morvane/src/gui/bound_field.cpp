/*
 * Makes line edits tied to a std::string. Each field starts from the string, writes every user
 * edit back into it, and is sized so that a given text width fits inside the style's frame and
 * margins.
 */
#include "morvane/gui/bound_field.hpp"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace morvane {

int field_width(const QLineEdit& field, int text_width) {
    // The frame and the field's own margins (2 on each side) come on top of the text area.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    // Sizing an empty content area leaves only the frame width the style adds.
    const int chrome =
        field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(0, 0), &field).width();
    return text_width + chrome + 4;
}

QLineEdit* bound_field(std::string& text, const QString& name, const QString& accessible,
                       const QString& hint, int text_width) {
    auto* field = new QLineEdit(QString::fromStdString(text));
    field->setObjectName(name);
    field->setAccessibleName(accessible);
    field->setPlaceholderText(hint);
    field->setFixedWidth(field_width(*field, text_width));
    // textEdited, unlike textChanged, fires only for user edits, so setting the text from code
    // never writes back. The string is captured by reference and must outlive the field.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [&text](const QString& typed) { text = typed.toStdString(); });
    return field;
}

}  // namespace morvane
