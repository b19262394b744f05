// The floating "Flow norms" window: the "Uniform override:" field, then the flow norms of the
// criteria and of the subjects, each a two-column table (name, norm) in table order whose
// norm cells are edited in place. It starts 200 wide and widens to its content; each table
// scrolls down when its names do not fit, and the whole body above "Close" when the screen
// is too low for it, so the window stays within the screen and "Close" in view. It has no
// close button in its title bar; its "Close" button hides it.
#pragma once

#include <QWidget>

#include "morvane/morvane.hpp"

class QLineEdit;
class QTableView;
class QVBoxLayout;

namespace morvane {

class FlowNormsModel;

class FlowNormsWindow : public QWidget {
    Q_OBJECT

  public:
    FlowNormsWindow(Morvane& state, QWidget* parent);

    // Shows the state's names and texts again (after a load).
    void rebuild();
    // Shows the window at its default width (or as wide as its content needs) and as high as
    // its content, at most the screen's height, moved onto the screen where it stood past it.
    void open();

  Q_SIGNALS:
    // The uniform field was edited (the Results panel shows its text).
    void uniform_edited();
    void closed();

  private:
    QTableView* add_norms(QVBoxLayout& body, const char* title, FlowNormsModel& model,
                          const char* name, const char* accessible);
    // The two tables' columns: the names as wide as the widest name of either table, the
    // norms as wide as an 80-point field; each table at least as wide as its columns.
    void fit_columns();

    Morvane& state_;
    QLineEdit* uniform_ = nullptr;
    FlowNormsModel* criteria_ = nullptr;
    FlowNormsModel* subjects_ = nullptr;
    QTableView* criteria_view_ = nullptr;
    QTableView* subjects_view_ = nullptr;
};

}  // namespace morvane
