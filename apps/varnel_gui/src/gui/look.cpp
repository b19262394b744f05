/*
 * Fixes the window's text sizes and passes them to window_kit, both for single fonts and for the
 * whole look.
 */
#include "varnel_gui/gui/look.hpp"

namespace varnel_gui {

namespace {

// One size per style, in the order the header lists them.
constexpr window_kit::TextSizes text_sizes{15, 15, 22, 15, 11};

}  // namespace

QFont text_style(TextStyle style) { return window_kit::text_style(style, text_sizes); }

void apply_look(QApplication& application) { window_kit::apply_dark_look(application, text_sizes); }

}  // namespace varnel_gui
