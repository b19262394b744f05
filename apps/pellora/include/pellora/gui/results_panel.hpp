// The done state's view of the solver run: a spinner while it runs, then what it printed,
// or the error that kept it from starting, in one scroll area at most `results_height` high.
#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

namespace pellora {

struct ResultsView;
class TextView;

class ResultsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    void refresh(const ResultsView& view, float results_height);

  private:
    QWidget* running_;
    QWidget* finished_;
    QScrollArea* area_;
    TextView* stdout_;
    QWidget* stderr_separator_;
    QLabel* stderr_;
    QLabel* error_;
};

}  // namespace pellora
