// Finding the widgets of a window under test by their object names or their texts.
#pragma once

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

}  // namespace varnel_testing
