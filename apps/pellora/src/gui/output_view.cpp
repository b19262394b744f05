#include "pellora/gui/output_view.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "pellora/gui/style.hpp"

namespace pellora {

namespace {

// Space between the frame and the text, left and right.
constexpr int kPadding = 4;

// The first of `choices` that the font draws one column wide, else "?": a mark that stands in
// for a character must take that character's one column.
QChar one_column_mark(const QFontMetrics& metrics, std::initializer_list<char16_t> choices) {
    const int column = metrics.horizontalAdvance(QLatin1Char('0'));
    for (const char16_t choice : choices) {
        if (metrics.inFont(QChar(choice)) && metrics.horizontalAdvance(QChar(choice)) == column) {
            return QChar(choice);
        }
    }
    return QLatin1Char('?');
}

// Control characters would move or hide the text after them (a carriage return, a tab to
// its next stop): each is shown in one column, a carriage return (a progress counter's) as
// an arrow, a tab as a blank, any other as the replacement character.
QString shown_text(std::string_view bytes, const QFontMetrics& metrics) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::optional<QChar> carriage_return;
    std::optional<QChar> other;
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if (code == u'\r') {
            if (!carriage_return)
                carriage_return = one_column_mark(metrics, {u'\u21B5', u'\u2190'});
            character = *carriage_return;
        } else if (code == u'\t') {
            character = u' ';
        } else if (code < 0x20 || code == 0x7F) {
            if (!other) other = one_column_mark(metrics, {QChar::ReplacementCharacter});
            character = *other;
        }
    }
    return text;
}

std::string_view bytes_of(const TextLines& lines, std::size_t begin, std::size_t end) {
    return std::string_view(lines.text()).substr(begin, end - begin);
}

}  // namespace

OutputView::OutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(text_style(TextStyle::monospace));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName("Solver output");
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void OutputView::show(std::shared_ptr<const SolverResult> result, int greatest_height) {
    if (result == shown_ && greatest_height == greatest_height_) return;
    if (result != shown_) {
        shown_ = std::move(result);
        out_rows_.reset();
        err_rows_.reset();
        anchor_.reset();
        cursor_ = {};
        reading_place_.reset();
        verticalScrollBar()->setValue(0);
    }
    greatest_height_ = greatest_height;
    fitRows();
    viewport()->update();
}

int OutputView::rowHeight() const { return fontMetrics().lineSpacing(); }

int OutputView::rowsInSight() const { return std::max(1, viewport()->height() / rowHeight()); }

void OutputView::fitRows() {
    const int frame = 2 * frameWidth();
    const int advance = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    QScrollBar* bar = verticalScrollBar();
    // The byte that new rows keep at the top: the first in sight, or the one kept there before
    // while the view has not been scrolled since.
    std::optional<Place> top;
    const auto wrap_at = [&](int viewport_width) {
        if (!shown_) return;
        // One column is kept free for a wide character that begins a row.
        const auto columns =
            static_cast<std::size_t>(std::max(1, (viewport_width - 2 * kPadding) / advance - 1));
        if (out_rows_ && columns == wrapped_at_) return;
        if (out_rows_ && !top) {
            const bool kept = reading_place_ && reading_place_->value == bar->value();
            top = kept ? reading_place_->top : spanOf(static_cast<std::size_t>(bar->value())).begin;
        }
        wrapped_at_ = columns;
        out_rows_.emplace(shown_->stdout_text, columns);
        err_rows_.emplace(shown_->stderr_text, columns);
    };
    wrap_at(width() - frame);
    const auto needed = static_cast<long long>(rowCount()) * rowHeight() + frame;
    const bool scrolls = needed > greatest_height_;
    if (scrolls) {
        wrap_at(width() - frame - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int height = static_cast<int>(std::min<long long>(needed, greatest_height_));
    setFixedHeight(height);
    const int in_sight = std::max(1, (height - frame) / rowHeight());
    const auto rows = static_cast<long long>(rowCount());
    bar->setRange(0, static_cast<int>(std::clamp<long long>(rows - in_sight, 0, INT_MAX)));
    bar->setPageStep(in_sight);
    if (top) {
        bar->setValue(static_cast<int>(std::min<std::size_t>(rowOf(*top), INT_MAX)));
        reading_place_ = {*top, bar->value()};
    }
}

bool OutputView::event(QEvent* event) {
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Resize) fitRows();
    return handled;
}

std::size_t OutputView::rowCount() const {
    if (!shown_ || !out_rows_) return 0;
    const bool has_stderr = !shown_->stderr_text.text().empty();
    return out_rows_->size() + (has_stderr ? 1 + err_rows_->size() : 0);
}

OutputView::Source OutputView::source(std::size_t row) const {
    if (row < out_rows_->size()) return {&*out_rows_, row};
    if (row == out_rows_->size()) return {};
    return {&*err_rows_, row - out_rows_->size() - 1};
}

const TextLines& OutputView::linesOf(Place::Part part) const {
    return part == Place::Part::err ? shown_->stderr_text : shown_->stdout_text;
}

OutputView::Span OutputView::spanOf(std::size_t row) const {
    const Source from = source(row);
    if (!from.rows) return {{Place::Part::separator}, {Place::Part::separator}};
    const auto part = from.rows == &*err_rows_ ? Place::Part::err : Place::Part::out;
    const WrappedLines::Row bytes = from.rows->row(from.row);
    const std::size_t start = linesOf(part).start(bytes.line);
    return {{part, bytes.line, bytes.begin - start}, {part, bytes.line, bytes.end - start}};
}

std::size_t OutputView::rowOf(const Place& place) const {
    switch (place.part) {
        case Place::Part::out:
            return out_rows_->row_of(place.line, place.offset);
        case Place::Part::separator:
            return out_rows_->size();
        case Place::Part::err:
            return out_rows_->size() + 1 + err_rows_->row_of(place.line, place.offset);
    }
    return 0;
}

std::pair<std::size_t, std::size_t> OutputView::rowsOf(const Span& span) const {
    // Only an empty row ends at its line's start; any other ends after its last byte.
    const Place last =
        span.end.offset == 0 ? span.end : Place{span.end.part, span.end.line, span.end.offset - 1};
    const std::size_t first = rowOf(span.begin);
    return {first, std::max(first, rowOf(last))};
}

std::vector<OutputView::ShownRow> OutputView::shownRows() const {
    std::vector<ShownRow> shown;
    const int height = rowHeight();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t end = std::min(
        rowCount(), first + (viewport()->height() + height - 1) / static_cast<std::size_t>(height));
    const auto [low, high] = selection();
    for (std::size_t row = first; row < end; ++row) {
        ShownRow painted;
        painted.rect = QRect(kPadding, static_cast<int>(row - first) * height,
                             viewport()->width() - 2 * kPadding, height);
        painted.selected = low <= row && row <= high;
        const Source from = source(row);
        painted.separator = from.rows == nullptr;
        const bool error = from.rows == &*err_rows_;
        painted.colour = painted.selected ? palette().color(QPalette::HighlightedText)
                         : error          ? error_colour
                                          : palette().color(QPalette::Text);
        if (from.rows) {
            const WrappedLines::Row bytes = from.rows->row(from.row);
            const TextLines& lines = error ? shown_->stderr_text : shown_->stdout_text;
            painted.text = shown_text(bytes_of(lines, bytes.begin, bytes.end), fontMetrics());
        }
        shown.push_back(std::move(painted));
    }
    return shown;
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int ascent = fontMetrics().ascent();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    for (const ShownRow& row : shownRows()) {
        const QRect across(0, row.rect.top(), viewport()->width(), row.rect.height());
        if (row.selected) painter.fillRect(across, palette().color(QPalette::Highlight));
        if (row.separator) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(across.left(), across.center().y(), across.right(),
                             across.center().y());
            continue;
        }
        painter.setPen(row.colour);
        painter.drawText(QPoint(row.rect.left(), row.rect.top() + ascent), row.text);
    }
    // The keys move the cursor row (the rows that now hold it): it is outlined while they
    // reach the view.
    if (!hasFocus() || !anchor_) return;
    const auto [top, bottom] = rowsOf(cursor_);
    if (top < first) return;
    const auto at = static_cast<long long>(top - first) * rowHeight();
    if (at < viewport()->height()) {
        const auto rows = static_cast<int>(
            std::min<std::size_t>(bottom - top + 1, static_cast<std::size_t>(rowsInSight()) + 1));
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(
            QRect(0, static_cast<int>(at), viewport()->width() - 1, rows * rowHeight() - 1));
    }
}

QString OutputView::text() const {
    if (!shown_) return {};
    QString shown = QString::fromStdString(shown_->stdout_text.text());
    if (!shown_->stderr_text.text().empty()) {
        shown += "\n\n" + QString::fromStdString(shown_->stderr_text.text());
    }
    return shown;
}

QString OutputView::selectedText() const {
    if (!anchor_ || rowCount() == 0) return {};
    using Part = Place::Part;
    const auto [from, to] = selectedBytes();
    const auto at = [&](const Place& place) {
        return linesOf(place.part).start(place.line) + place.offset;
    };
    std::string copied;
    bool first = true;
    const auto add = [&](std::string_view piece) {
        if (!first) copied += '\n';
        copied += piece;
        first = false;
    };
    if (from.part == Part::out) {
        const TextLines& out = shown_->stdout_text;
        add(bytes_of(out, at(from), to.part == Part::out ? at(to) : out.text().size()));
    }
    if (from.part != Part::err && to.part != Part::out) add({});
    if (to.part == Part::err) {
        add(bytes_of(shown_->stderr_text, from.part == Part::err ? at(from) : 0, at(to)));
    }
    return QString::fromStdString(copied);
}

void OutputView::moveCursor(std::size_t row, bool extend) {
    const std::size_t rows = rowCount();
    if (rows == 0) return;
    const std::size_t at = std::min(row, rows - 1);
    cursor_ = spanOf(at);
    if (!extend || !anchor_) anchor_ = cursor_;
    QScrollBar* bar = verticalScrollBar();
    const auto first = static_cast<std::size_t>(bar->value());
    const auto in_sight = static_cast<std::size_t>(rowsInSight());
    if (at < first) {
        bar->setValue(static_cast<int>(at));
    } else if (at >= first + in_sight) {
        bar->setValue(static_cast<int>(at - in_sight + 1));
    }
    viewport()->update();
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // With nothing selected the clipboard keeps what it holds.
        if (anchor_) QApplication::clipboard()->setText(selectedText());
        return;
    }
    const std::size_t rows = rowCount();
    if (event->matches(QKeySequence::SelectAll) && rows > 0) {
        anchor_ = spanOf(0);
        cursor_ = spanOf(rows - 1);
        viewport()->update();
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    // With nothing selected yet, the keys start from the first row in sight; upwards they
    // start from the cursor's first row, downwards from its last.
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    const auto [top, bottom] = anchor_ ? rowsOf(cursor_) : std::pair(first, first);
    const auto page = static_cast<std::size_t>(rowsInSight());
    switch (event->key()) {
        case Qt::Key_Up:
            moveCursor(top == 0 ? 0 : top - 1, extend);
            return;
        case Qt::Key_Down:
            moveCursor(anchor_ ? bottom + 1 : bottom, extend);
            return;
        case Qt::Key_PageUp:
            moveCursor(top - std::min(top, page), extend);
            return;
        case Qt::Key_PageDown:
            moveCursor(bottom + page, extend);
            return;
        case Qt::Key_Home:
            moveCursor(0, extend);
            return;
        case Qt::Key_End:
            moveCursor(rows == 0 ? 0 : rows - 1, extend);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

std::pair<std::size_t, std::size_t> OutputView::selection() const {
    if (!anchor_) return {1, 0};
    return rowsOf(selectedBytes());
}

OutputView::Span OutputView::selectedBytes() const {
    return {std::min(anchor_->begin, cursor_.begin), std::max(anchor_->end, cursor_.end)};
}

std::optional<std::size_t> OutputView::rowAt(int y) const {
    if (y < 0) return std::nullopt;
    const auto row = static_cast<std::size_t>(verticalScrollBar()->value()) +
                     static_cast<std::size_t>(y / rowHeight());
    if (row >= rowCount()) return std::nullopt;
    return row;
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (const auto row = rowAt(event->position().toPoint().y())) {
        moveCursor(*row, event->modifiers().testFlag(Qt::ShiftModifier));
    }
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton) || !anchor_) return;
    const int y = event->position().toPoint().y();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    // Dragged above or below the rows, the selection goes on a row at a time.
    if (y < 0) {
        moveCursor(first == 0 ? 0 : first - 1, true);
    } else if (const auto row = rowAt(y)) {
        moveCursor(*row, true);
    } else {
        moveCursor(first + static_cast<std::size_t>(rowsInSight()), true);
    }
}

}  // namespace pellora
