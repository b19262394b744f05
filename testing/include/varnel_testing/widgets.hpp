// Finding the widgets of a window under test by their object names or their texts.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace varnel_testing {

// The descendant of `window` of type T named `name`; a test that asks for a widget the window
// does not have stops there, naming it.
template <typename T>
T* child(const QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no widget %s", qPrintable(name));
    return found;
}

// The descendant of `window` of type T that shows `text`, for widgets the user finds by what
// they read; a test that asks for a text the window does not show stops there, naming it.
template <typename T>
T* with_text(const QWidget& window, const QString& text) {
    for (T* widget : window.findChildren<T*>()) {
        if (widget->text() == text) return widget;
    }
    qFatal("no widget showing %s", qPrintable(text));
}

// What a word-wrapped label lacks to show its whole text at its present width: the empty text
// when it is as wide as its longest word and as high as its lines, else its size and the size
// its text needs.
inline QString room_lacking(const QLabel& label) {
    const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 1 << 24),
                                                          Qt::TextWordWrap, label.text());
    if (label.width() >= needed.width() && label.height() >= needed.height()) return {};
    return QString("%1x%2, needs %3x%4")
        .arg(label.width())
        .arg(label.height())
        .arg(needed.width())
        .arg(needed.height());
}

}  // namespace varnel_testing
