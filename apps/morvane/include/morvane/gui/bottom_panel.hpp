// The bottom panel: "📊 Flow norms…" and four groups: the solver mode, the graph cosmetics
// (base, arcs norm, x range, aggregation, log input, sort order), the weights options, and
// the Run group with "Show results", the run error and "💾 Save results (.md)". Every
// control writes its state field at once.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "morvane/morvane.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvane {

class FlowLayout;

class BottomPanel : public QWidget {
    Q_OBJECT

  public:
    explicit BottomPanel(Morvane& state, QWidget* parent = nullptr);

    // Shows the state's fields, Run's state with its hint, the run error and the save box.
    void refresh();

  Q_SIGNALS:
    void flow_norms_clicked();
    void run_clicked();
    void mode_changed();
    void sort_changed();
    void show_results_changed();

  private:
    // A group of the row: a top-down column of centred items under its strong title, after a
    // separator when `separated`.
    QVBoxLayout* group(FlowLayout& row, const char* title, bool separated);
    void build_solver_mode(FlowLayout& row);
    void build_cosmetics(FlowLayout& row);
    void build_weights(FlowLayout& row);
    void build_run(FlowLayout& row);
    // A field bound to `text` (bound_field), shown again from the state by refresh().
    QLineEdit* text_field(std::string& text, const char* name, const char* accessible,
                          const char* hint, int width);
    QCheckBox* check_box(const char* text, bool& flag, const char* name);

    Morvane& state_;
    std::vector<std::pair<QLineEdit*, std::string*>> fields_;
    std::vector<std::pair<QCheckBox*, bool*>> boxes_;
    QButtonGroup* modes_ = nullptr;
    QButtonGroup* sorts_ = nullptr;
    QComboBox* aggregation_ = nullptr;
    QPushButton* run_ = nullptr;
    QLabel* run_hint_ = nullptr;
    QLabel* run_error_ = nullptr;
    QCheckBox* save_ = nullptr;
};

}  // namespace morvane
