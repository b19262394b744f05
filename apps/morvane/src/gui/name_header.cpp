/*
 * A table header whose sections marked clickable by the model act as buttons that can be reached
 * by keyboard. A mouse click, or Space on the focused section, emits name_pressed. The arrow keys
 * along the header, Home and End move a focus mark among clickable sections only, and scroll the
 * owning view so that the focused section is whole in sight. The focused section is kept in
 * focused_ and gets the style's focus frame only while the header itself has focus.
 */
#include "morvane/gui/name_header.hpp"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "morvane/gui/table_model.hpp"

namespace morvane {

NameHeader::NameHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
        if (!is_name(section)) return;
        focus_name(section);
        Q_EMIT name_pressed(section);
    });
}

// With no model, or out of range, nothing is a name; otherwise the model's header data for
// clickable_role decides.
bool NameHeader::is_name(int section) const {
    return model() != nullptr && section >= 0 && section < count() &&
           model()->headerData(section, orientation(), TableModel::clickable_role).toBool();
}

// Walks from section by step (1 or -1) and returns the first name met, or -1 on running off either
// end; e.g. from 3 with step -1 over sections 3 to 0, none a name, gives -1.
int NameHeader::name_from(int section, int step) const {
    for (; section >= 0 && section < count(); section += step) {
        if (is_name(section)) return section;
    }
    return -1;
}

void NameHeader::focus_name(int section) {
    // A -1 from name_from means no name lay that way, so the focus stays where it was.
    if (section < 0) return;
    focused_ = section;
    // The view's scroll bar moves this header with the cells.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(parentWidget())) {
        QScrollBar* bar = orientation() == Qt::Horizontal ? view->horizontalScrollBar()
                                                          : view->verticalScrollBar();
        const int start = sectionViewportPosition(section);
        const int length =
            orientation() == Qt::Horizontal ? viewport()->width() : viewport()->height();
        // Before the start the bar goes back by that much; past the far edge it goes on by the
        // overflow, e.g. start 580, size 60, length 600 moves it on by 40.
        if (start < 0) {
            bar->setValue(bar->value() + start);
        } else if (start + sectionSize(section) > length) {
            bar->setValue(bar->value() + start + sectionSize(section) - length);
        }
    }
    viewport()->update();
}

void NameHeader::keyPressEvent(QKeyEvent* event) {
    const bool across = orientation() == Qt::Horizontal;
    const int key = event->key();
    // Keys with Ctrl, Shift and the like go to the base header; only the keypad flag counts as
    // none.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QHeaderView::keyPressEvent(event);
    } else if (key == Qt::Key_Space) {
        if (is_name(focused_)) Q_EMIT name_pressed(focused_);
    } else if (key == (across ? Qt::Key_Right : Qt::Key_Down)) {
        focus_name(name_from(focused_ + 1, 1));
    } else if (key == (across ? Qt::Key_Left : Qt::Key_Up)) {
        focus_name(name_from(focused_ - 1, -1));
    } else if (key == Qt::Key_Home) {
        focus_name(name_from(0, 1));
    } else if (key == Qt::Key_End) {
        focus_name(name_from(count() - 1, -1));
    } else {
        QHeaderView::keyPressEvent(event);
    }
}

void NameHeader::focusInEvent(QFocusEvent* event) {
    // A new table may have fewer names than the one before.
    if (!is_name(focused_)) focused_ = name_from(0, 1);
    focus_name(focused_);
    QHeaderView::focusInEvent(event);
}

void NameHeader::focusOutEvent(QFocusEvent* event) {
    viewport()->update();
    QHeaderView::focusOutEvent(event);
}

void NameHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    QHeaderView::paintSection(painter, rect, section);
    if (!hasFocus() || section != focused_) return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect.adjusted(2, 2, -2, -2);
    frame.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, this);
}

}  // namespace morvane
