// The table grid as a Qt table model over the window state: one row per subject and one
// column per criterion in display order, and after a run a last row and column of weights.
// The criterion and subject names are the model's header data, so the view's headers show
// them. The looks (strong, red and struck through, italics, colours) are given through the
// item roles, so a view draws only the cells it shows.
#pragma once

#include <QAbstractTableModel>

#include "morvane/grid.hpp"
#include "morvane/morvane.hpp"

namespace morvane {

class TableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Whether a cell or a header is a button (a name or a value that may be clicked).
    static constexpr int clickable_role = Qt::UserRole;

    explicit TableModel(Morvane& state, QObject* parent = nullptr);

    // Works the display order out again from the state (after a load, a run or a new sort
    // order).
    void reload();
    // Redraws every cell and header without changing the order (after an exclusion changed).
    void restyle();

    // A click (or Space) on a value cell, or a click on a name in a header: the state flips
    // the exclusion as its click rules say. Returns whether something was flipped.
    bool activate(const QModelIndex& index);
    bool activate_header(Qt::Orientation orientation, int section);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Columns: the criterion names, then "weight" after a run; rows: the subject names, then
    // "weight".
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    int subject_rows() const;
    int criterion_columns() const;
    QVariant name_data(const std::string& name, bool included, int role) const;
    QVariant value_data(const GridCell& cell, int role) const;
    QVariant weight_data(const std::string& text, bool weighed, int role) const;

    Morvane& state_;
    Grid grid_;
};

}  // namespace morvane
