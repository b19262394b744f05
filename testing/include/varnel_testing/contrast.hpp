// Colour contrast as WCAG 2 defines it (relative luminance of sRGB colours), and the colour a
// window actually draws for the box of a check box or the circle of a radio button, read from
// its picture.
#pragma once

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QRadioButton>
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

}  // namespace varnel_testing
