#include "morvane/gui/look.hpp"

#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace morvane {

namespace {

// Fusion draws the box of an unticked check box in the field colour with an outline close to
// the panel's, nearly invisible on the dark panel; a light border makes every box plain.
class IndicatorStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(indicator_border, 1.0));
        painter->setBrush(Qt::NoBrush);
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

QFont text_style(TextStyle style, const FontConfig& fonts) {
    QFont font = style == TextStyle::monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : QFont();
    float size = fonts.body;
    switch (style) {
        case TextStyle::body:
            break;
        case TextStyle::button:
            size = fonts.button;
            break;
        case TextStyle::heading:
            size = fonts.heading;
            break;
        case TextStyle::monospace:
            size = fonts.monospace;
            break;
        case TextStyle::small:
            size = fonts.small;
            break;
    }
    // A size the toolkit cannot draw (zero, negative, not a number) keeps the family's own.
    if (std::isfinite(size) && size >= 1.0f) font.setPixelSize(static_cast<int>(std::lround(size)));
    return font;
}

void apply_look(QApplication& application, const FontConfig& fonts) {
    application.setStyle(new IndicatorStyle(QStyleFactory::create("Fusion")));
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
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    application.setPalette(palette);
    application.setFont(text_style(TextStyle::body, fonts));
    application.setFont(text_style(TextStyle::button, fonts), "QAbstractButton");
    application.setFont(text_style(TextStyle::button, fonts), "QComboBox");
    application.setFont(text_style(TextStyle::small, fonts), "QToolTip");
}

void set_text_colour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QFrame* separator(Qt::Orientation orientation) {
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel* strong_label(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* text_label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace morvane
