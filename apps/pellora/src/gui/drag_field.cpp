/*
 * A number field with no arrow buttons whose value can also be dragged: moving the pointer
 * sideways over its text adds speed per pixel to the value it had at the press. A parsable number
 * outside the range is kept while it is being typed and is clamped when fixed up.
 */
#include "pellora/gui/drag_field.hpp"

#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace pellora {

DragField::DragField(double speed, double minimum, double maximum, const QString& accessible_name,
                     QWidget* parent)
    : QDoubleSpinBox(parent), speed_(speed) {
    setRange(minimum, maximum);
    setDecimals(1);
    setSingleStep(speed);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccessibleName(accessible_name);
    lineEdit()->setCursor(Qt::SizeHorCursor);
    lineEdit()->installEventFilter(this);
}

QValidator::State DragField::validate(QString& text, int& position) const {
    const QValidator::State state = QDoubleSpinBox::validate(text, position);
    // A number the spin box rejects, for instance one beyond the range, counts as intermediate so
    // typing can go on. With a range of 10 to 120, typing 150 is kept and fixup later turns it
    // into 120.
    if (state != QValidator::Invalid) return state;
    bool number = false;
    locale().toDouble(text.trimmed(), &number);
    return number ? QValidator::Intermediate : state;
}

void DragField::fixup(QString& text) const {
    bool number = false;
    const double typed = locale().toDouble(text.trimmed(), &number);
    if (number) {
        text = textFromValue(std::clamp(typed, minimum(), maximum()));
    } else {
        QDoubleSpinBox::fixup(text);
    }
}

bool DragField::eventFilter(QObject* watched, QEvent* event) {
    // Only the line edit's events are handled here. Everything else goes to the spin box
    // unchanged.
    if (watched != lineEdit()) return QDoubleSpinBox::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            pressed_ = true;
            dragging_ = false;
            press_position_ = mouse->globalPosition();
            press_value_ = value();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_) break;
            const double moved = mouse->globalPosition().x() - press_position_.x();
            // A few pixels of slack, so that a click to place the text cursor stays a click.
            if (!dragging_ && std::abs(moved) < 3) break;
            dragging_ = true;
            // The change is measured from the press, not from the last move: with speed 4, a drag
            // 25 pixels to the right adds 100. setValue clamps the result to the range. Returning
            // true keeps the line edit from selecting text during the drag.
            setValue(press_value_ + moved * speed_);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const bool was_dragging = dragging_;
            pressed_ = false;
            dragging_ = false;
            // The release that ends a drag is swallowed, so it does not reach the line edit as the
            // end of a click.
            if (was_dragging) return true;
            break;
        }
        default:
            break;
    }
    return QDoubleSpinBox::eventFilter(watched, event);
}

}  // namespace pellora
