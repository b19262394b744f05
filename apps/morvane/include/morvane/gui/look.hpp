// The table window's look: Fusion with the dark palette and the panel fill rgb(13,31,31),
// check boxes and radio buttons with a light border that stands out from the panel, the five
// named text styles at the sizes of "config.toml", and the colours of the panels and the grid.
#pragma once

#include <QColor>
#include <QFont>

#include "morvane/config.hpp"

class QApplication;
class QFrame;
class QLabel;
class QString;
class QWidget;

namespace morvane {

enum class TextStyle { body, button, heading, monospace, small };

// The font of a named text style at its configured size (sizes are taken as pixels, the
// toolkit's points); monospace uses the system's fixed-width family.
QFont text_style(TextStyle style, const FontConfig& fonts);

// Installs Fusion, the dark palette, the indicator borders and the text styles: body for the
// application, button for buttons and drop-down lists, small for tool tips. The window is
// dark whatever the theme switch says.
void apply_look(QApplication& application, const FontConfig& fonts);

// Shows a label's (or check box's) text in `colour`.
void set_text_colour(QWidget& widget, const QColor& colour);

// A plain line between parts of a panel: across (Qt::Horizontal) or upright.
QFrame* separator(Qt::Orientation orientation);

// A section title: the text in bold.
QLabel* strong_label(const QString& text);

// A label named `name` that shows its text as it is (never as rich text), selectable for
// copying.
QLabel* text_label(const char* name);

inline const QColor red{255, 0, 0};
inline const QColor green{0, 255, 0};
inline const QColor light_green{144, 238, 144};
inline const QColor light_blue{173, 216, 230};
inline const QColor gray{160, 160, 160};
inline const QColor yellow{255, 255, 0};
// The "*" of a missing value.
inline const QColor missing_gray{96, 96, 96};
inline const QColor panel_fill{13, 31, 31};
// Border of unticked check boxes and radio buttons: 6.6:1 against the panel fill.
inline const QColor indicator_border{170, 178, 178};

}  // namespace morvane
