// A horizontal line with 6 pixels of space above and below, between the window's parts.
#pragma once

class QWidget;

namespace pellora {

QWidget* separator(QWidget* parent);

}  // namespace pellora
