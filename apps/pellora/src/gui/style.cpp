/*
 * Supplies the app's fonts and dark look from window_kit, using one fixed set of text sizes.
 * pixel_font instead fills every size slot with the requested pixel count, so the chosen style
 * comes out at exactly that size.
 */
#include "pellora/gui/style.hpp"

namespace pellora {

namespace {

constexpr window_kit::TextSizes kSizes{
    .body = 15, .button = 15, .heading = 22, .monospace = 15, .small = 11};

}  // namespace

QFont text_style(TextStyle style) { return window_kit::text_style(style, kSizes); }

QFont pixel_font(int pixels, bool monospace) {
    const auto size = static_cast<float>(pixels);
    return window_kit::text_style(monospace ? TextStyle::monospace : TextStyle::body,
                                  {size, size, size, size, size});
}

void apply_style(QApplication& application) { window_kit::apply_dark_look(application, kSizes); }

}  // namespace pellora
