/*
 * Lays out widgets left to right and wraps them onto new lines when the width runs out, so its
 * height follows its width. arrange does both jobs: heightForWidth calls it only to measure, and
 * setGeometry calls it to place. The measured and placed layouts therefore agree. In fill mode
 * each item takes its line's full height; otherwise it is centred within the line.
 */
#include "morvane/gui/flow_layout.hpp"

#include <algorithm>

#include <QWidget>

namespace morvane {

FlowLayout::FlowLayout(QWidget* parent, LineFit fit, int spacing) : QLayout(parent), fit_(fit) {
    setSpacing(spacing);
}

// The layout owns its items, so each one is taken and deleted.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const {
    // All on one line.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // Spacing is added between items, not before the first.
        size.rwidth() += hint.width() + (size.width() > 0 ? spacing() : 0);
        size.setHeight(std::max(size.height(), hint.height()));
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const {
    // One item per line: the widest item's minimum.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Returns the height used, from the rect's top through the bottom margin.
int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Items of the line being filled with their sizes; a line is placed once it is full and
    // its height known.
    QList<std::pair<QLayoutItem*, QSize>> line;
    int x = area.x();
    int y = area.y();
    int line_height = 0;
    const auto place_line = [&] {
        int left = area.x();
        for (const auto& [item, size] : line) {
            if (place && fit_ == LineFit::fill) {
                item->setGeometry(QRect(left, y, size.width(), line_height));
            } else if (place) {
                item->setGeometry(QRect(QPoint(left, y + (line_height - size.height()) / 2), size));
            }
            left += size.width() + spacing();
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // An item is as wide as its hint, cut to the area but never below its minimum. For
        // example, a hint of 300 in an area of 200 with a minimum of 120 gives 200.
        const int width =
            std::max(std::min(hint.width(), area.width()), item->minimumSize().width());
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        // A line breaks only after at least one item, so an item wider than the area still gets a
        // line of its own. The +1 is needed because right() is the last pixel inside the area.
        if (x > area.x() && x + width > area.right() + 1) {
            place_line();
            x = area.x();
            y += line_height + spacing();
            line_height = 0;
        }
        line.append({item, QSize(width, height)});
        x += width + spacing();
        line_height = std::max(line_height, height);
    }
    place_line();
    const QMargins margins = contentsMargins();
    // y and line_height still describe the last line. For example, two lines of 30 with spacing 6
    // and no margins give 36 + 30 = 66.
    return y + line_height - rect.y() + margins.bottom();
}

}  // namespace morvane
