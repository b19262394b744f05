// The picker's look: the dark Fusion palette with its panel fill, the named text styles
// (sizes in pixels) and the colours of the drawing.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;

namespace pellora {

enum class TextStyle { small, body, monospace, button, heading };

// The font of a named text style: Small 11, Body 15, Monospace 15, Button 15, Heading 22.
QFont text_style(TextStyle style);

// A proportional or monospace font of `pixels` size, for text drawn by hand.
QFont pixel_font(int pixels, bool monospace);

// Fusion, with check boxes whose box has a light border, the dark palette and Body as the
// application font.
void apply_style(QApplication& application);

// The colour of error texts.
inline const QColor error_colour{163, 45, 45};

}  // namespace pellora
