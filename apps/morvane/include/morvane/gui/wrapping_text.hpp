// A text shown the way a label shows it (read-only, selectable for copying, on the panel's own
// fill) and as high as its lines at the width it is given. Its lines break between words where
// they can and inside a word longer than a line (a long name, a path), so that it never asks
// for more width than its panel has: a QLabel breaks only between words.
#pragma once

#include <QTextEdit>

class QString;

namespace morvane {

class WrappingText : public QTextEdit {
    Q_OBJECT

  public:
    // Named `name` (for tests) and `accessible` (for assistive technology).
    WrappingText(const char* name, const QString& accessible, QWidget* parent = nullptr);

    // Shows `text` and has the layout around it measure it again.
    void set_text(const QString& text);

    // The text on one line.
    QSize sizeHint() const override;
    // One character of one line: any narrower width still shows the whole text.
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
};

}  // namespace morvane
