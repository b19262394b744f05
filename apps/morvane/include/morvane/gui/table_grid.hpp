// The view of the table grid: a striped table that scrolls both ways, the criterion names
// in its top header and the subject names in its side header; a click or Space on a name or
// on a value button flips its exclusion. Tab goes from the values to the criterion names to
// the subject names and on out of the grid; the arrow keys move within each.
#pragma once

#include <QTableView>

namespace morvane {

class TableModel;

class TableGrid : public QTableView {
    Q_OBJECT

  public:
    explicit TableGrid(TableModel& model, QWidget* parent = nullptr);

    // Column widths from the names and values shown; called after the model was reloaded.
    void fit_columns();

  Q_SIGNALS:
    // A button of the grid was clicked or pressed with Space and its exclusion flipped.
    void exclusion_flipped();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void activate(const QModelIndex& index);

    TableModel& model_;
};

}  // namespace morvane
