// The done state's view of the solver run: a spinner while it runs, then what it printed, in
// one view at most `results_height` high, or the error that kept it from starting, wrapped
// to the panel's width so that it shows whole.
#pragma once

#include <QWidget>

class QLabel;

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
    QLabel* error_;
};

}  // namespace pellora
