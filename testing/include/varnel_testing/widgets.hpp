// Finding the widgets of a window under test by their object names.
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

}  // namespace varnel_testing
