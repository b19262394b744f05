/*
 * Turns the program's FontConfig into window_kit's text sizes, so each TextStyle font and the dark
 * look of the whole application come from one set of sizes; also makes bold labels and empty named
 * labels.
 */
#include "morvane/gui/look.hpp"

#include <QLabel>

#include "window_kit/widgets.hpp"

namespace morvane {

namespace {

window_kit::TextSizes text_sizes(const FontConfig& fonts) {
    // The sizes are given by position: body, button, heading, monospace, small.
    return {fonts.body, fonts.button, fonts.heading, fonts.monospace, fonts.small};
}

}  // namespace

QFont text_style(TextStyle style, const FontConfig& fonts) {
    return window_kit::text_style(style, text_sizes(fonts));
}

void apply_look(QApplication& application, const FontConfig& fonts) {
    window_kit::apply_dark_look(application, text_sizes(fonts));
}

QLabel* strong_label(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* text_label(const char* name) {
    QLabel* label = window_kit::text_label({});
    label->setObjectName(name);
    return label;
}

}  // namespace morvane
