/*
 * Wraps a horizontal window_kit separator in a holder widget, so the line gets 6 pixels of space
 * above and below it.
 */
#include "pellora/gui/separator.hpp"

#include <QFrame>
#include <QVBoxLayout>

#include "window_kit/widgets.hpp"

namespace pellora {

QWidget* separator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(window_kit::separator(Qt::Horizontal));
    return holder;
}

}  // namespace pellora
