// A read-only monospace text whose content can be selected and copied; it keeps its
// scroll position when it is refilled with the same text. Being a plain-text view, it lays
// out only the lines in sight, so a text of millions of lines costs no more to show, scroll
// or resize than a short one.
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
