// The triangle state's panel: the triangle view, a separator and the row of Next, Run now
// and Skip all. The buttons act on the App and report that the state changed.
#pragma once

#include <QWidget>

class QPushButton;

namespace pellora {

class App;
class TriangleView;

class TrianglePanel : public QWidget {
    Q_OBJECT
  public:
    explicit TrianglePanel(App& app, QWidget* parent = nullptr);

    // Shows the current triplet, pick and button labels.
    void refresh();
    TriangleView* view() const { return view_; }

  Q_SIGNALS:
    // A button changed the state.
    void stateChanged();

  private:
    App& app_;
    TriangleView* view_;
    QPushButton* next_;
    QPushButton* run_now_;
    QPushButton* skip_all_;
};

}  // namespace pellora
