#include "varnel_gui/gui/look.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace varnel_gui {

namespace {

// Fusion outlines a check box's box a shade darker than the panel, where it all but vanishes
// (the box is nearly the panel's colour too); the box gets a border that stands out instead.
class BorderedBoxStyle : public QProxyStyle {
  public:
    BorderedBoxStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QColor(140, 140, 140));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

QFont text_style(TextStyle style) {
    QFont font = style == TextStyle::monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : QFont();
    switch (style) {
        case TextStyle::heading:
            font.setPixelSize(22);
            break;
        case TextStyle::small:
            font.setPixelSize(11);
            break;
        case TextStyle::body:
        case TextStyle::button:
        case TextStyle::monospace:
            font.setPixelSize(15);
            break;
    }
    return font;
}

void apply_look(QApplication& application) {
    application.setStyle(new BorderedBoxStyle);
    const QColor panel(13, 31, 31);
    const QColor text(210, 210, 210);
    const QColor muted(120, 120, 120);
    QPalette palette;
    palette.setColor(QPalette::Window, panel);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(10, 10, 10));
    palette.setColor(QPalette::AlternateBase, QColor(27, 27, 27));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(60, 60, 60));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 255, 255));
    palette.setColor(QPalette::Highlight, QColor(0, 92, 128));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, panel);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Mid, QColor(45, 45, 45));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    application.setPalette(palette);
    application.setFont(text_style(TextStyle::body));
    application.setFont(text_style(TextStyle::button), "QAbstractButton");
    application.setFont(text_style(TextStyle::button), "QComboBox");
    application.setFont(text_style(TextStyle::small), "QToolTip");
}

QLabel* text_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void make_red(QWidget& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, warning_red);
    label.setPalette(palette);
}

}  // namespace varnel_gui
