#include "pellora/gui/separator.hpp"

#include <QFrame>
#include <QVBoxLayout>

namespace pellora {

QWidget* separator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);
    return holder;
}

}  // namespace pellora
