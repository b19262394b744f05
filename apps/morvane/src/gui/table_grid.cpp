#include "morvane/gui/table_grid.hpp"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "morvane/gui/name_header.hpp"
#include "morvane/gui/table_model.hpp"

namespace morvane {

namespace {

// Space between cells: 6 across and 4 down, half of it on each side of a cell.
constexpr int kSpacingAcross = 6;
constexpr int kSpacingDown = 4;

// Draws the buttons of the grid (names and values that may be clicked) with a button's fill
// behind their text.
class ButtonDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(TableModel::clickable_role).toBool()) {
            const QRect face = option.rect.adjusted(kSpacingAcross / 2, kSpacingDown / 2,
                                                    -kSpacingAcross / 2, -kSpacingDown / 2);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(option.palette.button());
            painter->drawRoundedRect(face, 3, 3);
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) +
               QSize(kSpacingAcross + 8, kSpacingDown + 4);
    }
};

}  // namespace

TableGrid::TableGrid(TableModel& model, QWidget* parent) : QTableView(parent), model_(model) {
    setObjectName("grid");
    setAccessibleName("Table");
    setModel(&model);
    setItemDelegate(new ButtonDelegate(this));
    setAlternatingRowColors(true);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The names are the headers' sections, each a button. Tab leaves the values for the
    // names and goes on out of the grid; the arrow keys move within each.
    setTabKeyNavigation(false);
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* header = new NameHeader(orientation, this);
        header->setAccessibleName(orientation == Qt::Horizontal ? "Criteria" : "Subjects");
        if (orientation == Qt::Horizontal) {
            setHorizontalHeader(header);
        } else {
            setVerticalHeader(header);
        }
        connect(header, &NameHeader::name_pressed, this, [this, orientation](int section) {
            if (model_.activate_header(orientation, section)) Q_EMIT exclusion_flipped();
        });
    }
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kSpacingDown + 8);
    // Widths from the first rows only, so a table of a thousand rows opens at once.
    horizontalHeader()->setResizeContentsPrecision(100);
    connect(this, &QTableView::clicked, this, &TableGrid::activate);
}

void TableGrid::fit_columns() { resizeColumnsToContents(); }

void TableGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        activate(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TableGrid::activate(const QModelIndex& index) {
    if (model_.activate(index)) Q_EMIT exclusion_flipped();
}

}  // namespace morvane
