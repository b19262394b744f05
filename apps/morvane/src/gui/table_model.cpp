/*
 * Presents Morvane's loaded table to Qt views: a row per subject and a column per criterion, plus
 * a trailing weights row and column when the grid has weights. The layout is a snapshot, grid_,
 * taken from grid_of at construction and on reload, while cell contents come from cell_of and
 * inclusion from the state on each call. Clicks on values and names go to the state through
 * activate and activate_header, after which restyle tells views that every header and cell may
 * have a new font and colour. clickable_role tells the delegate and headers which items act as
 * buttons.
 */
#include "morvane/gui/table_model.hpp"

#include <QBrush>
#include <QFont>

#include "morvane/gui/look.hpp"

namespace morvane {

namespace {

QString text_of(const std::string& text) { return QString::fromStdString(text); }

const QString kWeight = QStringLiteral("weight");

QFont font_with(bool bold, bool struck, bool italic) {
    QFont font;
    font.setBold(bold);
    font.setStrikeOut(struck);
    font.setItalic(italic);
    return font;
}

// The label "weight" of the weights' row and column: yellow italics.
QVariant weight_label(int role) {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return kWeight;
        case Qt::FontRole:
            return font_with(false, false, true);
        case Qt::ForegroundRole:
            return QBrush(yellow);
        default:
            return {};
    }
}

}  // namespace

TableModel::TableModel(Morvane& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state), grid_(grid_of(state)) {}

void TableModel::reload() {
    // grid_ is replaced between the begin and end of the reset, so no view reads new counts
    // against the old snapshot.
    beginResetModel();
    grid_ = grid_of(state_);
    endResetModel();
}

void TableModel::restyle() {
    // An empty model has no index range to report; index(-1, -1) would be invalid.
    if (rowCount() == 0 || columnCount() == 0) return;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TableModel::subject_rows() const { return static_cast<int>(grid_.rows.size()); }

int TableModel::criterion_columns() const { return static_cast<int>(grid_.columns.size()); }

int TableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !state_.table_loaded()) return 0;
    // E.g. 5 subjects with weights give 6 rows, the last being the weights row; with no table
    // loaded the count is 0 whatever grid_ holds.
    return subject_rows() + (grid_.has_weights ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !state_.table_loaded()) return 0;
    return criterion_columns() + (grid_.has_weights ? 1 : 0);
}

bool TableModel::activate(const QModelIndex& index) {
    // The weights row and column and any index out of range are not clicked; when click_cell
    // returns false, nothing is restyled and false goes back to the caller.
    if (!index.isValid() || index.row() >= subject_rows() ||
        index.column() >= criterion_columns()) {
        return false;
    }
    const auto& subject = grid_.rows[static_cast<std::size_t>(index.row())].name;
    const auto& criterion = grid_.columns[static_cast<std::size_t>(index.column())].name;
    if (!state_.click_cell(subject, criterion)) return false;
    restyle();
    return true;
}

bool TableModel::activate_header(Qt::Orientation orientation, int section) {
    if (section < 0) return false;
    // Sections past the names hold the weight label and are ignored; any other click is passed on,
    // and the result is true whatever the state made of it.
    if (orientation == Qt::Horizontal) {
        if (section >= criterion_columns()) return false;
        state_.click_criterion(grid_.columns[static_cast<std::size_t>(section)].name);
    } else {
        if (section >= subject_rows()) return false;
        state_.click_subject(grid_.rows[static_cast<std::size_t>(section)].name);
    }
    restyle();
    return true;
}

QVariant TableModel::name_data(const std::string& name, bool included, int role) const {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return text_of(name);
        case Qt::FontRole:
            // Included names are bold; excluded ones are struck out and red.
            return font_with(included, !included, false);
        case Qt::ForegroundRole:
            return included ? QVariant() : QBrush(red);
        case clickable_role:
            return true;
        default:
            return {};
    }
}

QVariant TableModel::value_data(const GridCell& cell, int role) const {
    // Missing cells keep the default font and go gray; any other cell that is not an included
    // value is struck out and red; only Value cells are clickable.
    const bool plain = cell.kind == CellKind::Value && cell.included;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return text_of(cell.text);
        case Qt::FontRole:
            return cell.kind == CellKind::Missing ? QVariant() : font_with(false, !plain, false);
        case Qt::ForegroundRole:
            if (cell.kind == CellKind::Missing) return QBrush(missing_gray);
            return plain ? QVariant() : QBrush(red);
        case clickable_role:
            return cell.kind == CellKind::Value;
        default:
            return {};
    }
}

QVariant TableModel::weight_data(const std::string& text, bool weighed, int role) const {
    // A "-" stands for no weight and keeps the default font and colour; a number is italic, light
    // green when the weights were applied, yellow otherwise.
    const bool number = text != "-";
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return text_of(text);
        case Qt::FontRole:
            return font_with(false, false, number);
        case Qt::ForegroundRole:
            if (!number) return {};
            return QBrush(weighed ? light_green : yellow);
        default:
            return {};
    }
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
    // Indices past the subjects or criteria fall in the weights row or column; the corner where
    // both meet has no data.
    const bool weight_row = index.row() >= subject_rows();
    const bool weight_column = index.column() >= criterion_columns();
    if (weight_row && weight_column) return {};
    if (weight_row) {
        return weight_data(grid_.columns[static_cast<std::size_t>(index.column())].weight,
                           grid_.criteria_weighed, role);
    }
    const auto& row = grid_.rows[static_cast<std::size_t>(index.row())];
    if (weight_column) return weight_data(row.weight, grid_.subjects_weighed, role);
    return value_data(
        cell_of(state_, row.name, grid_.columns[static_cast<std::size_t>(index.column())]), role);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections past the names carry the yellow "weight" label.
    if (section < 0) return {};
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
    if (orientation == Qt::Horizontal) {
        if (section >= criterion_columns()) return weight_label(role);
        const auto& name = grid_.columns[static_cast<std::size_t>(section)].name;
        return name_data(name, state_.criterion_is_included(name), role);
    }
    if (section >= subject_rows()) return weight_label(role);
    const auto& name = grid_.rows[static_cast<std::size_t>(section)].name;
    return name_data(name, state_.subject_is_included(name), role);
}

}  // namespace morvane
