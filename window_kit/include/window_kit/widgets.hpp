// Small widgets and widget settings that both windows build their panels with.
#pragma once

#include <Qt>

class QColor;
class QFrame;
class QLabel;
class QString;
class QWidget;

namespace window_kit {

// Shows a label's (or check box's) text in `colour`.
void set_text_colour(QWidget& widget, const QColor& colour);

// A plain line between parts of a panel: across (Qt::Horizontal) or upright.
QFrame* separator(Qt::Orientation orientation);

// A label that shows `text` as it is (never as rich text), selectable for copying.
QLabel* text_label(const QString& text);

}  // namespace window_kit
