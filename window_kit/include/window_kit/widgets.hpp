// Small widgets and widget settings that both windows build their panels with.
#pragma once

#include <Qt>

#include <string_view>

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

// The UTF-8 `text` as a Qt string: how a window shows the texts its program words in its
// messages header.
QString text_of(std::string_view text);

// A label that shows `text` as it is (never as rich text), selectable for copying.
QLabel* text_label(const QString& text);

// Makes a word-wrapped label at least as wide as its longest word, so that a word longer than
// the room it is given (a path, a long name) widens the label and the scroll area around it
// instead of being cut. Called again whenever the label's text changes.
void keep_words_whole(QLabel& label);

}  // namespace window_kit
