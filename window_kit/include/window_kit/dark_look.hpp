// The look of the windows that run the engine: Fusion with a dark palette whose panel fill is
// rgb(13,31,31), check boxes and radio buttons with a light border that stands out from the
// panel, and the five named text styles at the sizes each window gives.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;

namespace window_kit {

enum class TextStyle { body, button, heading, monospace, small };

// The size of each named text style, in pixels (the toolkit's points).
struct TextSizes {
    float body;
    float button;
    float heading;
    float monospace;
    float small;
};

// The font of a named text style at its size; monospace uses the system's fixed-width family.
// A size that cannot be drawn (below 1, not a number) keeps the family's own.
QFont text_style(TextStyle style, const TextSizes& sizes);

// Installs Fusion, the dark palette, the indicator borders and the text styles: body for the
// application, button for buttons and drop-down lists, small for tool tips.
void apply_dark_look(QApplication& application, const TextSizes& sizes);

inline const QColor panel_fill{13, 31, 31};
// Border of unticked check boxes and radio buttons: 6.6:1 against the panel fill.
inline const QColor indicator_border{170, 178, 178};

}  // namespace window_kit
