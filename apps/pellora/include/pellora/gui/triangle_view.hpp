// The triangle of the current triplet, painted from the App, with pointer hover, click to
// lock and double click to unlock. A frame timer runs only while the halos move.
#pragma once

#include <QTimer>
#include <QWidget>

namespace pellora {

class App;

class TriangleView : public QWidget {
    Q_OBJECT
  public:
    explicit TriangleView(App& app, QWidget* parent = nullptr);

    // Shows a state changed outside the view (next triplet, restart, margin or shift).
    void refresh();

  Q_SIGNALS:
    // The pick point appeared, moved, locked or went away.
    void pickChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void frame();
    void changed();

    App& app_;
    QTimer frames_;
};

}  // namespace pellora
