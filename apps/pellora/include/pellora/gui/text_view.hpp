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

    // From now on the view does not scroll itself: it takes the size of its whole text (at
    // least its height, and its width as its least width), so that a scroll area around it
    // scrolls it together with its neighbours.
    void growWithText();

  private:
    void fitToText();

    bool grows_with_text_ = false;
};

}  // namespace pellora
