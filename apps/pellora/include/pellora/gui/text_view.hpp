// A read-only monospace text whose content can be selected and copied; it keeps its
// scroll position when it is refilled with the same text.
#pragma once

#include <QPlainTextEdit>

namespace pellora {

class TextView : public QPlainTextEdit {
    Q_OBJECT
  public:
    TextView(const QString& accessible_name, QWidget* parent = nullptr);

    void showText(const QString& text);
};

}  // namespace pellora
