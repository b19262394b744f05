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

}  // namespace

TableModel::TableModel(Morvane& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state), grid_(grid_of(state)) {}

void TableModel::reload() {
    beginResetModel();
    grid_ = grid_of(state_);
    endResetModel();
}

void TableModel::restyle() {
    if (rowCount() == 0 || columnCount() == 0) return;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || state_.subjects.empty()) return 0;
    return static_cast<int>(grid_.rows.size()) + 1 + (grid_.has_weights ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || state_.subjects.empty()) return 0;
    return static_cast<int>(grid_.columns.size()) + 1 + (grid_.has_weights ? 1 : 0);
}

TableModel::Place TableModel::place(int row, int column) const {
    const int rows = static_cast<int>(grid_.rows.size());
    const int columns = static_cast<int>(grid_.columns.size());
    const bool weight_row = row == rows + 1;
    const bool weight_column = column == columns + 1;
    if (row == 0) {
        if (column == 0) return Place::corner;
        return weight_column ? Place::weight_label : Place::criterion;
    }
    if (weight_row) {
        if (column == 0) return Place::weight_label;
        return weight_column ? Place::empty : Place::criterion_weight;
    }
    if (column == 0) return Place::subject;
    return weight_column ? Place::subject_weight : Place::value;
}

bool TableModel::activate(const QModelIndex& index) {
    if (!index.isValid()) return false;
    const int row = index.row();
    const int column = index.column();
    switch (place(row, column)) {
        case Place::criterion:
            state_.click_criterion(grid_.columns[column - 1].name);
            break;
        case Place::subject:
            state_.click_subject(grid_.rows[row - 1].name);
            break;
        case Place::value: {
            const auto& subject = grid_.rows[row - 1].name;
            const auto& criterion = grid_.columns[column - 1];
            if (cell_of(state_, subject, criterion).kind != CellKind::Value) return false;
            state_.click_cell(subject, criterion.name);
            break;
        }
        default:
            return false;
    }
    restyle();
    return true;
}

QVariant TableModel::name_data(const QString& text, bool included, int role) const {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return text;
        case Qt::FontRole:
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
    const int row = index.row();
    const int column = index.column();
    switch (place(row, column)) {
        case Place::criterion: {
            const auto& name = grid_.columns[column - 1].name;
            return name_data(text_of(name), state_.criterion_is_included(name), role);
        }
        case Place::subject: {
            const auto& name = grid_.rows[row - 1].name;
            return name_data(text_of(name), state_.subject_is_included(name), role);
        }
        case Place::value:
            return value_data(cell_of(state_, grid_.rows[row - 1].name, grid_.columns[column - 1]),
                              role);
        case Place::weight_label:
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return kWeight;
            if (role == Qt::FontRole) return font_with(false, false, true);
            if (role == Qt::ForegroundRole) return QBrush(yellow);
            return {};
        case Place::subject_weight:
            return weight_data(grid_.rows[row - 1].weight, grid_.subjects_weighed, role);
        case Place::criterion_weight:
            return weight_data(grid_.columns[column - 1].weight, grid_.criteria_weighed, role);
        case Place::corner:
        case Place::empty:
            return {};
    }
    return {};
}

}  // namespace morvane
