// A panel of the table window that shows its content whole where the window has the room and
// scrolls where it has not, so that no content (large text sizes, a long message, a long file
// name) makes the window larger than the screen.
#pragma once

#include <QScrollArea>

namespace morvane {

class ScrollingPanel : public QScrollArea {
    Q_OBJECT

  public:
    // Takes `content` as its widget.
    explicit ScrollingPanel(QWidget* content, QWidget* parent = nullptr);

    // The content's own size; for content that wraps (its height depends on its width), the
    // height it needs at the panel's present width.
    QSize sizeHint() const override;
    // Room for the scroll bars only: the content is reached by scrolling.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace morvane
