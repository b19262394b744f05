/*
 * Builds the shared dark look from three pieces: a Fusion-based proxy style that strokes a light
 * outline over every check box and radio indicator after Fusion has drawn it, a palette built
 * around the panel fill with light text and muted disabled text, and a font for each named text
 * style. text_style picks the family (the system fixed-width one only for monospace) and the pixel
 * size from the given sizes. apply_dark_look installs the style, then the palette, then the
 * application font, then the class fonts for buttons, drop-down lists and tool tips.
 */
#include "window_kit/dark_look.hpp"

#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace window_kit {

namespace {

// Fusion draws the box of an unticked check box in the field colour with an outline close to
// the panel's, nearly invisible on the dark panel; a light border makes every box plain.
class IndicatorStyle : public QProxyStyle {
  public:
    // Every element other than the two indicators is drawn exactly as the wrapped Fusion style
    // draws it.
    IndicatorStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Fusion draws first, so the outline lies on top of its box and tick instead of under
        // them.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
        // Saving and restoring keeps the pen, brush and antialiasing set here from leaking into
        // later drawing with the same painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(indicator_border, 1.0));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset keeps a 1-pixel pen inside the indicator's rect: a 13x13 rect at
        // (0,0) becomes (0.5,0.5) to (12.5,12.5), whose stroke covers pixels 0 to 12.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(box);
        } else {
            painter->drawRoundedRect(box, 2.0, 2.0);
        }
        painter->restore();
    }
};

}  // namespace

QFont text_style(TextStyle style, const TextSizes& sizes) {
    QFont font = style == TextStyle::monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : QFont();
    // Body is the starting value; the switch replaces it for every other style.
    float size = sizes.body;
    switch (style) {
        case TextStyle::body:
            break;
        case TextStyle::button:
            size = sizes.button;
            break;
        case TextStyle::heading:
            size = sizes.heading;
            break;
        case TextStyle::monospace:
            size = sizes.monospace;
            break;
        case TextStyle::small:
            size = sizes.small;
            break;
    }
    // Sizes are rounded to whole pixels, half away from zero: 14.5 gives 15 and 13.4 gives 13.
    // Below 1, NaN or infinity leave the font's own size, and the finiteness check also keeps
    // lround from a value it cannot round.
    if (std::isfinite(size) && size >= 1.0f) font.setPixelSize(static_cast<int>(std::lround(size)));
    return font;
}

void apply_dark_look(QApplication& application, const TextSizes& sizes) {
    application.setStyle(new IndicatorStyle);
    const QColor text(210, 210, 210);
    const QColor muted(120, 120, 120);
    QPalette palette;
    palette.setColor(QPalette::Window, panel_fill);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(10, 10, 10));
    palette.setColor(QPalette::AlternateBase, QColor(27, 27, 27));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(60, 60, 60));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 255, 255));
    palette.setColor(QPalette::Highlight, QColor(0, 92, 128));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, panel_fill);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Mid, QColor(45, 45, 45));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    // Disabled text takes the muted grey, so disabled labels and buttons read dimmer than enabled
    // ones.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    application.setPalette(palette);
    application.setFont(text_style(TextStyle::body, sizes));
    // Class fonts reach a widget of that class or a subclass when it is polished; QAbstractButton
    // covers push buttons, check boxes and radio buttons alike.
    application.setFont(text_style(TextStyle::button, sizes), "QAbstractButton");
    application.setFont(text_style(TextStyle::button, sizes), "QComboBox");
    application.setFont(text_style(TextStyle::small, sizes), "QToolTip");
}

}  // namespace window_kit
