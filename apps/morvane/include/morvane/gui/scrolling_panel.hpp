// A panel of the table window that shows its content whole where the window has the room and
// scrolls where it has not, so that no content (large text sizes, a long message, a long file
// name) makes the window larger than the screen.
#pragma once

#include <QScrollArea>

namespace morvane {

class ScrollingPanel : public QScrollArea {
    Q_OBJECT

  public:
    // How the panel gets its height. `given`: the window gives it, and the content scrolls
    // down where it needs more. `content`: the height its content needs at the panel's width
    // (a wrapping content needs more lines when narrower), so it never scrolls down; it
    // scrolls across only where the content cannot be as narrow as the panel.
    enum class Height { given, content };

    // Takes `content` as its widget.
    explicit ScrollingPanel(QWidget* content, Height height = Height::given,
                            QWidget* parent = nullptr);

    // The content's own size; for content that wraps (its height depends on its width), the
    // height it needs at the panel's present width.
    QSize sizeHint() const override;
    // Room for the scroll bars only: the content is reached by scrolling.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // A content laid out anew (a text that changed) may need another size: the window's
    // layout asks again at once.
    bool viewportEvent(QEvent* event) override;

  private:
    Height height_;
};

}  // namespace morvane
