// The picker's look: the dark look of the other windows with the picker's own text sizes
// (Small 11, Body 15, Monospace 15, Button 15, Heading 22, in pixels), and the colours of its
// drawing.
#pragma once

#include <QColor>
#include <QFont>

#include "window_kit/dark_look.hpp"

class QApplication;

namespace pellora {

using window_kit::TextStyle;

// The font of a named text style at the picker's size.
QFont text_style(TextStyle style);

// A proportional or monospace font of `pixels` size, for text drawn by hand.
QFont pixel_font(int pixels, bool monospace);

// The dark look with the picker's text sizes.
void apply_style(QApplication& application);

// The colour of error texts.
inline const QColor error_colour{163, 45, 45};

}  // namespace pellora
