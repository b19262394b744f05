// The table window's own part of its look: the five named text styles at the sizes of
// "config.toml", the colours of the panels and the grid, and the labels only this window uses.
// Fusion, the dark palette with the panel fill rgb(13,31,31) and the borders of check boxes and
// radio buttons are the look it shares with the potentials window.
#pragma once

#include <QColor>
#include <QFont>

#include "morvane/config.hpp"
#include "window_kit/dark_look.hpp"

class QApplication;
class QLabel;
class QString;

namespace morvane {

using window_kit::TextStyle;

// The font of a named text style at its configured size (sizes are taken as pixels, the
// toolkit's points); monospace uses the system's fixed-width family.
QFont text_style(TextStyle style, const FontConfig& fonts);

// Installs the shared dark look with the configured text sizes. The window is dark whatever
// the theme switch says.
void apply_look(QApplication& application, const FontConfig& fonts);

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

}  // namespace morvane
