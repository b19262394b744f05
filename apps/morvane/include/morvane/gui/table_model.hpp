// The table grid as a Qt table model over the window state: row 0 holds the criterion
// headers, column 0 the subject names, then one row per subject and one column per
// criterion in display order, and after a run a last row and column of weights. The looks
// (strong, red and struck through, italics, colours) are given through the item roles, so a
// view draws only the cells it shows.
#pragma once

#include <QAbstractTableModel>

#include "morvane/grid.hpp"
#include "morvane/morvane.hpp"

namespace morvane {

class TableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Whether a cell is a button (a name or a value that may be clicked).
    static constexpr int clickable_role = Qt::UserRole;

    explicit TableModel(Morvane& state, QObject* parent = nullptr);

    // Works the display order out again from the state (after a load, a run or a new sort
    // order).
    void reload();
    // Redraws every cell without changing the order (after an exclusion changed).
    void restyle();

    // A click (or Space) on a cell: flips the exclusion of a clicked name or value as the
    // state's click rules say. Returns whether the cell was a button.
    bool activate(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    enum class Place {
        corner,
        criterion,
        subject,
        value,
        weight_label,
        subject_weight,
        criterion_weight,
        empty
    };
    Place place(int row, int column) const;
    QVariant name_data(const QString& text, bool included, int role) const;
    QVariant value_data(const GridCell& cell, int role) const;
    QVariant weight_data(const std::string& text, bool weighed, int role) const;

    Morvane& state_;
    Grid grid_;
};

}  // namespace morvane
