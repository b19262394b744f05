#include "morvane/gui/scrolling_panel.hpp"

#include <QResizeEvent>
#include <QScrollBar>

namespace morvane {

ScrollingPanel::ScrollingPanel(QWidget* content, Height height, QWidget* parent)
    : QScrollArea(parent), height_(height) {
    setFrameShape(QFrame::NoFrame);
    // Tab goes to the content's controls, and the panel scrolls to show the one focused.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(content);
    if (height_ == Height::content) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
}

QSize ScrollingPanel::sizeHint() const {
    QSize hint = widget()->sizeHint();
    // Before the panel was first laid out its width says nothing yet.
    if (widget()->hasHeightForWidth() && testAttribute(Qt::WA_Resized)) {
        hint.setHeight(widget()->heightForWidth(viewport()->width()));
    }
    return hint;
}

QSize ScrollingPanel::minimumSizeHint() const {
    return {verticalScrollBar()->sizeHint().width() * 2,
            horizontalScrollBar()->sizeHint().height() * 2};
}

bool ScrollingPanel::hasHeightForWidth() const {
    return height_ == Height::content && widget()->hasHeightForWidth();
}

int ScrollingPanel::heightForWidth(int width) const {
    if (!hasHeightForWidth()) return -1;
    const int frame = 2 * frameWidth();
    const int inner = width - frame;
    const int least = widget()->minimumSizeHint().width();
    if (least <= inner) return widget()->heightForWidth(inner) + frame;
    // Laid out as narrow as it can be, with the scroll bar across beneath it.
    return widget()->heightForWidth(least) + horizontalScrollBar()->sizeHint().height() + frame;
}

void ScrollingPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A wrapping content needs another height at another width; the window's layout asks again.
    if (event->size().width() != event->oldSize().width() && widget()->hasHeightForWidth()) {
        updateGeometry();
    }
}

bool ScrollingPanel::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::viewportEvent(event);
}

}  // namespace morvane
