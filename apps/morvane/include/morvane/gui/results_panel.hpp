// The Results side panel: after a run its heading with the method, the flow norm as typed,
// whether the criteria and subjects weights were normalised, where the results file was
// saved; below, the report in a read-only monospace text that scrolls.
#pragma once

#include <QWidget>

#include "morvane/config.hpp"
#include "morvane/morvane.hpp"

class QLabel;
class QPlainTextEdit;

namespace morvane {

class ResultsPanel : public QWidget {
    Q_OBJECT

  public:
    ResultsPanel(const FontConfig& fonts, QWidget* parent = nullptr);

    void refresh(const Morvane& state);

  private:
    QWidget* summary_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* flow_norm_ = nullptr;
    QLabel* criteria_normalized_ = nullptr;
    QLabel* subjects_normalized_ = nullptr;
    QLabel* saved_to_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
};

}  // namespace morvane
