// The done state's view of the solver run: a spinner while it runs, then what it printed, or
// the error that kept it from starting, in one view at most `results_height` high.
#pragma once

#include <QWidget>

namespace pellora {

struct ResultsView;
class OutputView;

class ResultsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    void refresh(ResultsView view, float results_height);

  private:
    QWidget* running_;
    QWidget* finished_;
    OutputView* output_;
};

}  // namespace pellora
