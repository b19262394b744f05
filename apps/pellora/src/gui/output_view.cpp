#include "pellora/gui/output_view.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "pellora/gui/style.hpp"

namespace pellora {

namespace {

// Makes every row as wide as the longest line and draws the separator row's line across.
class LineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto longest = index.data(OutputLines::kLongestRole).toLongLong();
        const qint64 width = (longest + 2) * option.fontMetrics.horizontalAdvance(QLatin1Char('0'));
        size.setWidth(static_cast<int>(std::min<qint64>(width, 1 << 24)));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(OutputLines::kSeparatorRole).toBool()) return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const int y = option.rect.center().y();
        painter->drawLine(option.rect.left(), y, option.widget->width(), y);
        painter->restore();
    }
};

}  // namespace

void OutputLines::show(std::shared_ptr<const SolverResult> result) {
    if (result == shown_) return;
    beginResetModel();
    shown_ = std::move(result);
    endResetModel();
}

int OutputLines::stdout_rows() const {
    return shown_ ? static_cast<int>(shown_->stdout_text.size()) : 0;
}

bool OutputLines::has_stderr() const { return shown_ && !shown_->stderr_text.text().empty(); }

int OutputLines::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !shown_) return 0;
    const int stderr_rows = has_stderr() ? 1 + static_cast<int>(shown_->stderr_text.size()) : 0;
    return stdout_rows() + stderr_rows;
}

QVariant OutputLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    const bool error = row > stdout_rows();
    const bool separator = row == stdout_rows();
    switch (role) {
        case Qt::DisplayRole: {
            if (separator) return QString();
            const std::string_view line =
                error ? shown_->stderr_text.line(static_cast<std::size_t>(row - stdout_rows() - 1))
                      : shown_->stdout_text.line(static_cast<std::size_t>(row));
            return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        }
        case Qt::ForegroundRole:
            if (error) return error_colour;
            return {};
        case kLongestRole:
            return static_cast<qlonglong>(
                std::max(shown_->stdout_text.longest(), shown_->stderr_text.longest()));
        case kSeparatorRole:
            return separator;
        default:
            return {};
    }
}

OutputView::OutputView(QWidget* parent) : QListView(parent) {
    setModel(&lines_);
    setItemDelegate(new LineDelegate(this));
    setUniformItemSizes(true);
    setFont(text_style(TextStyle::monospace));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAccessibleName("Solver output");
}

void OutputView::show(std::shared_ptr<const SolverResult> result, int greatest_height) {
    lines_.show(std::move(result));
    greatest_height_ = greatest_height;
    fitHeight();
}

void OutputView::fitHeight() {
    const int frame = 2 * frameWidth();
    const int rows = lines_.rowCount();
    const QSize row = rows > 0 ? sizeHintForIndex(lines_.index(0)) : QSize(0, 0);
    qint64 height = static_cast<qint64>(rows) * row.height() + frame;
    // Below the greatest height no vertical bar takes room from the rows' width.
    if (row.width() > width() - frame) height += horizontalScrollBar()->sizeHint().height();
    setFixedHeight(static_cast<int>(std::min<qint64>(height, greatest_height_)));
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) fitHeight();
}

QString OutputView::text() const {
    QStringList rows;
    for (int row = 0; row < lines_.rowCount(); ++row) {
        rows << lines_.data(lines_.index(row), Qt::DisplayRole).toString();
    }
    return rows.join('\n');
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Copy)) {
        QListView::keyPressEvent(event);
        return;
    }
    QModelIndexList selected = selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end());
    QStringList rows;
    for (const QModelIndex& index : selected) rows << index.data().toString();
    QApplication::clipboard()->setText(rows.join('\n'));
}

}  // namespace pellora
