/*
 * Presents one flow-norm text per name as a two-column table. Names fill the name column, and each
 * editable norm fills the other, stored in a map held elsewhere and keyed by name. bind replaces
 * the names and adds an empty text for each new name, keeping texts already set. setData writes
 * edits straight into the map. An empty norm shows the hint "none" in the placeholder colour.
 */
#include "morvane/gui/flow_norms_model.hpp"

#include <QApplication>
#include <QBrush>
#include <QPalette>

namespace morvane {

namespace {

const QString kHint = QStringLiteral("none");

}  // namespace

FlowNormsModel::FlowNormsModel(std::map<std::string, std::string>& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

void FlowNormsModel::bind(std::vector<std::string> names) {
    // try_emplace below leaves existing texts alone, and the reset makes views reread every row.
    beginResetModel();
    names_ = std::move(names);
    for (const auto& name : names_) texts_.try_emplace(name);
    endResetModel();
}

int FlowNormsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

int FlowNormsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

const std::string& FlowNormsModel::text_of(int row) const {
    // A load empties the map before the window binds the new names.
    static const std::string none;
    // A name missing from the map reads as empty text rather than being inserted.
    const auto entry = texts_.find(names_[static_cast<std::size_t>(row)]);
    return entry == texts_.end() ? none : entry->second;
}

QVariant FlowNormsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& name = names_[static_cast<std::size_t>(index.row())];
    if (index.column() == name_column) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return QString::fromStdString(name);
        }
        return {};
    }
    const QString text = QString::fromStdString(text_of(index.row()));
    switch (role) {
        case Qt::EditRole:
            return text;
        case Qt::DisplayRole:
            return text.isEmpty() ? kHint : text;
        case Qt::AccessibleTextRole:
            return QString::fromStdString(name) + " flow norm: " + (text.isEmpty() ? kHint : text);
        case Qt::ForegroundRole:
            // Only the hint gets the placeholder colour; a set norm keeps the view's default.
            if (!text.isEmpty()) return {};
            return QApplication::palette().brush(QPalette::PlaceholderText);
        default:
            return {};
    }
}

bool FlowNormsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the norm column accepts edits, and only in EditRole.
    if (!index.isValid() || index.column() != norm_column || role != Qt::EditRole) return false;
    texts_[names_[static_cast<std::size_t>(index.row())]] = value.toString().toStdString();
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags FlowNormsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Names can be neither selected nor edited.
    if (index.column() == name_column) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace morvane
