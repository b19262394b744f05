// A row of widgets that wraps onto further lines when the window is too narrow for it, each
// widget at its preferred width (never wider than the row), lines from the left.
#pragma once

#include <QLayout>
#include <QList>

namespace morvane {

class FlowLayout : public QLayout {
  public:
    // How the widgets of a line take its height: centred at their preferred height, or
    // filling it (groups of controls whose separators then reach across the line).
    enum class LineFit { centre, fill };

    // `spacing` between neighbours, across and down.
    explicit FlowLayout(QWidget* parent = nullptr, LineFit fit = LineFit::centre, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

  private:
    // Places the items in `rect` (only measures when `place` is false); returns the height
    // the lines take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    LineFit fit_;
};

}  // namespace morvane
