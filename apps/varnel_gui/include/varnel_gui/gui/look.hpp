// The potentials window's own part of its look: the sizes of the five named text styles and the
// red of warnings and errors. Fusion, the dark palette with the panel fill rgb(13, 31, 31) and
// the check-box borders are the look it shares with the table window.
#pragma once

#include <QColor>
#include <QFont>

#include "window_kit/dark_look.hpp"

class QApplication;

namespace varnel_gui {

using window_kit::TextStyle;

// Body 15, Button 15, Heading 22, Monospace 15 (the monospace family), Small 11.
QFont text_style(TextStyle style);

// Installs the shared dark look with the window's text sizes.
void apply_look(QApplication& application);

inline const QColor warning_red{255, 0, 0};

}  // namespace varnel_gui
