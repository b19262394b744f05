#include "pellora/gui/output_view.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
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

void OutputLines::show(SolverResult result) {
    if (result == shown_) return;
    beginResetModel();
    shown_ = std::move(result);
    lines_.clear();
    separator_ = -1;
    longest_ = 0;
    if (shown_.error) {
        add_lines(*shown_.error, true);
    } else {
        add_lines(shown_.stdout_text, false);
        if (!shown_.stderr_text.empty()) {
            separator_ = static_cast<int>(lines_.size());
            lines_.push_back({0, 0, false});
            add_lines(shown_.stderr_text, true);
        }
    }
    endResetModel();
}

void OutputLines::add_lines(const std::string& text, bool error) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines_.push_back({start, end - start, error});
        longest_ = std::max(longest_, end - start);
        if (end == text.size()) break;
        start = end + 1;
    }
}

int OutputLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant OutputLines::data(const QModelIndex& index, int role) const {
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || row >= lines_.size()) return {};
    const Line& line = lines_[row];
    const bool separator = index.row() == separator_;
    switch (role) {
        case Qt::DisplayRole: {
            if (separator) return QString();
            const std::string& text = shown_.error ? *shown_.error
                                      : line.error ? shown_.stderr_text
                                                   : shown_.stdout_text;
            return QString::fromUtf8(text.data() + line.start, static_cast<qsizetype>(line.length));
        }
        case Qt::ForegroundRole:
            if (line.error) return error_colour;
            return {};
        case kLongestRole:
            return static_cast<qlonglong>(longest_);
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

void OutputView::show(SolverResult result, int greatest_height) {
    lines_.show(std::move(result));
    const int rows = lines_.rowCount();
    const int row_height = rows > 0 ? sizeHintForRow(0) : 0;
    const qint64 content = static_cast<qint64>(rows) * row_height + 2 * frameWidth();
    setFixedHeight(static_cast<int>(std::min<qint64>(content, greatest_height)));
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
