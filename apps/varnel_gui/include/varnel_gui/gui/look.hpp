// The window's look: Fusion with a dark palette whose panel fill is rgb(13, 31, 31), the five
// named text styles with their sizes in pixels, and the red of warnings and errors.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QLabel;
class QString;
class QWidget;

namespace varnel_gui {

enum class TextStyle { body, button, heading, monospace, small };

// Body 15, Button 15, Heading 22, Monospace 15 (the monospace family), Small 11.
QFont text_style(TextStyle style);

// Installs Fusion (check boxes with a light border round the box), the dark palette and the
// text styles: Body for the application, Button for buttons and drop-down lists, Small for
// tool tips.
void apply_look(QApplication& application);

// A label showing `text` as it is (never as rich text), selectable for copying.
QLabel* text_label(const QString& text);

// Shows a label's text in the warning red.
void make_red(QWidget& label);

inline const QColor warning_red{255, 0, 0};

}  // namespace varnel_gui
