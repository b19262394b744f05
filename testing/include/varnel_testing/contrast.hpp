// Colour contrast as WCAG 2 defines it (relative luminance of sRGB colours), the colour a
// window actually draws for the box of a check box or the circle of a radio button, read from
// its picture, and the check every window makes of its unticked boxes with them.
#pragma once

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

namespace varnel_testing {

inline double relative_luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

// From 1 (the same luminance) to 21 (black on white).
inline double contrast_ratio(const QColor& a, const QColor& b) {
    const double x = relative_luminance(a);
    const double y = relative_luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour of the pixel halfway down the left edge of a button's indicator (`element`, such
// as QStyle::SE_CheckBoxIndicator), as the button is drawn now.
inline QColor indicator_edge_colour(QAbstractButton& button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect indicator = button.style()->subElementRect(element, &option, &button);
    const QImage picture = button.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(qRound(indicator.left() * ratio),
                              qRound(indicator.center().y() * ratio));
}

// The same for the box of a check box and the circle of a radio button.
inline QColor box_edge_colour(QCheckBox& box) {
    return indicator_edge_colour(box, QStyle::SE_CheckBoxIndicator);
}
inline QColor box_edge_colour(QRadioButton& button) {
    return indicator_edge_colour(button, QStyle::SE_RadioButtonIndicator);
}

// Why the unticked box or circle of `button` does not stand out from `panel`, the colour of the
// panel it stands on: the button is ticked, it is drawn on another colour, or the edge of its
// indicator has a contrast below 3 against the panel (the least WCAG 2 asks of a control's
// parts). Empty when it stands out.
template <typename Button>
QString unticked_contrast_fault(Button& button, const QColor& panel) {
    if (button.isChecked()) return QString("%1: ticked").arg(button.text());
    const QColor behind = button.palette().color(QPalette::Window);
    if (behind != panel) {
        return QString("%1: drawn on %2, not %3").arg(button.text(), behind.name(), panel.name());
    }
    const QColor edge = box_edge_colour(button);
    const double contrast = contrast_ratio(edge, panel);
    if (contrast >= 3.0) return {};
    return QString("%1: edge %2, contrast %3").arg(button.text(), edge.name()).arg(contrast);
}

}  // namespace varnel_testing
