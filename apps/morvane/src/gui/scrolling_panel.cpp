#include "morvane/gui/scrolling_panel.hpp"

#include <QResizeEvent>
#include <QScrollBar>

namespace morvane {

ScrollingPanel::ScrollingPanel(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Tab goes to the content's controls, and the panel scrolls to show the one focused.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(content);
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

void ScrollingPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A wrapping content needs another height at another width; the window's layout asks again.
    if (event->size().width() != event->oldSize().width() && widget()->hasHeightForWidth()) {
        updateGeometry();
    }
}

}  // namespace morvane
