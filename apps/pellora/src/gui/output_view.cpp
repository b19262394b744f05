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
#include <QTextBoundaryFinder>

#include "pellora/gui/style.hpp"

namespace pellora {

namespace {

// Space between the frame and the text, left and right.
constexpr int kPadding = 4;

// The first of `choices` that the font draws in one `column`, else "?": a mark that stands in
// for a character must take no more than that character's one column.
QChar one_column_mark(const QFontMetrics& metrics, int column,
                      std::initializer_list<char16_t> choices) {
    for (const char16_t choice : choices) {
        if (metrics.inFont(QChar(choice)) && metrics.horizontalAdvance(QChar(choice)) <= column) {
            return QChar(choice);
        }
    }
    return QLatin1Char('?');
}

// Control characters would move or hide the text after them (a carriage return, a tab to
// its next stop): each is shown in one column, a carriage return (a progress counter's) as
// an arrow, a tab as a blank, any other as the replacement character.
QString shown_text(std::string_view bytes, const QFontMetrics& metrics, int column) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::optional<QChar> carriage_return;
    std::optional<QChar> other;
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if (code == u'\r') {
            if (!carriage_return)
                carriage_return = one_column_mark(metrics, column, {u'\u21B5', u'\u2190'});
            character = *carriage_return;
        } else if (code == u'\t') {
            character = u' ';
        } else if (code < 0x20 || code == 0x7F) {
            if (!other) other = one_column_mark(metrics, column, {QChar::ReplacementCharacter});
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
    // A column holds any letter, digit or sign, should the font in use not be monospace.
    for (char16_t code = 0x20; code < 0x7F; ++code) {
        column_ = std::max(column_, fontMetrics().horizontalAdvance(QChar(code)));
    }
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

int OutputView::column() const { return column_; }

int OutputView::rowsInSight() const { return std::max(1, viewport()->height() / rowHeight()); }

void OutputView::fitRows() {
    const int frame = 2 * frameWidth();
    const int advance = column();
    QScrollBar* bar = verticalScrollBar();
    // The byte that new rows keep at the top: the first in sight, or the one kept there before
    // while the view has not been scrolled since.
    std::optional<Place> top;
    const auto wrap_at = [&](int viewport_width) {
        if (!shown_) return;
        const auto columns =
            static_cast<std::size_t>(std::max(1, (viewport_width - 2 * kPadding) / advance));
        if (out_rows_ && columns == wrapped_at_) return;
        if (out_rows_ && !top) {
            const bool kept = reading_place_ && reading_place_->value == bar->value();
            top = kept ? reading_place_->top : spanOf(static_cast<std::size_t>(bar->value())).begin;
        }
        wrapped_at_ = columns;
        out_rows_.emplace(shown_->stdout_text, columns);
        err_rows_.emplace(shown_->stderr_text, columns);
    };
    // Lines that take more than the height as a row each scroll at any width: they are
    // wrapped once, beside the scroll bar.
    const bool lines_scroll =
        shown_ && static_cast<long long>(shown_->stdout_text.size() + shown_->stderr_text.size()) *
                          rowHeight() >
                      greatest_height_;
    if (!lines_scroll) wrap_at(width() - frame);
    const auto needed =
        lines_scroll ? LLONG_MAX : static_cast<long long>(rowCount()) * rowHeight() + frame;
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
    for (std::size_t row = first; row < end; ++row) {
        shown.push_back(shownRow(row, static_cast<int>(row - first) * height));
    }
    return shown;
}

OutputView::ShownRow OutputView::shownRow(std::size_t row, int top) const {
    ShownRow painted;
    painted.rect = QRect(kPadding, top, viewport()->width() - 2 * kPadding, rowHeight());
    const Source from = source(row);
    painted.separator = from.rows == nullptr;
    const bool error = from.rows == &*err_rows_;
    painted.colour = error ? error_colour : palette().color(QPalette::Text);
    const std::string_view bytes = bytesOf(row);
    painted.text = shown_text(bytes, fontMetrics(), column());
    // Each character begins at the column after those before it.
    qsizetype at = 0;
    std::size_t byte = 0;
    int x = painted.rect.left();
    for (const Character& character : characters_of(bytes)) {
        at += static_cast<qsizetype>(utf16_length(bytes.substr(byte, character.begin - byte)));
        byte = character.begin;
        painted.characters.emplace_back(at, x);
        x += static_cast<int>(character.width) * column();
    }
    painted.characters.emplace_back(painted.text.size(), x);
    showSelection(row, painted);
    return painted;
}

std::string_view OutputView::bytesOf(std::size_t row) const {
    const Span bytes = spanOf(row);
    if (bytes.begin.part == Place::Part::separator) return {};
    const std::size_t start = linesOf(bytes.begin.part).start(bytes.begin.line);
    return bytes_of(linesOf(bytes.begin.part), start + bytes.begin.offset,
                    start + bytes.end.offset);
}

void OutputView::showSelection(std::size_t row, ShownRow& shown) const {
    if (!anchor_) return;
    const Span chosen = selectedBytes();
    const Span bytes = spanOf(row);
    const Place from = std::max(chosen.begin, bytes.begin);
    const Place to = std::min(chosen.end, bytes.end);
    if (from < to) {
        const std::string_view text = bytesOf(row);
        shown.selected_from =
            static_cast<qsizetype>(utf16_length(text.substr(0, from.offset - bytes.begin.offset)));
        shown.selected_to =
            static_cast<qsizetype>(utf16_length(text.substr(0, to.offset - bytes.begin.offset)));
    }
    // The break after the row is its line's when the row ends that line; the separator is a
    // line of its own.
    const bool ends_line = bytes.begin.part == Place::Part::separator ||
                           bytes.end.offset == linesOf(bytes.end.part).line(bytes.end.line).size();
    shown.break_selected = ends_line && chosen.begin <= bytes.end && bytes.end < chosen.end;
}

OutputView::Place OutputView::placeAt(std::size_t row, int x) const {
    Place place = spanOf(row).begin;
    if (place.part == Place::Part::separator) return place;
    const ShownRow shown = shownRow(row, 0);
    const auto nearest = std::min_element(
        shown.characters.begin(), shown.characters.end(), [x](const auto& a, const auto& b) {
            return std::abs(a.second - x) < std::abs(b.second - x);
        });
    place.offset += utf8_length(bytesOf(row), static_cast<std::size_t>(nearest->first));
    return place;
}

void OutputView::paintText(QPainter& painter, const ShownRow& row, int ascent) const {
    const int baseline = row.rect.top() + ascent;
    // A row whose characters the font draws a column each is drawn at once; any other, a
    // character at a time, each at its column, so that a wide one takes two columns whatever
    // width the font gives it.
    if (fontMetrics().horizontalAdvance(row.text) ==
        row.characters.back().second - row.rect.left()) {
        painter.drawText(QPoint(row.rect.left(), baseline), row.text);
        return;
    }
    for (std::size_t at = 0; at + 1 < row.characters.size(); ++at) {
        const auto [begin, x] = row.characters[at];
        const qsizetype end = row.characters[at + 1].first;
        painter.drawText(QPoint(x, baseline), row.text.mid(begin, end - begin));
    }
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int ascent = fontMetrics().ascent();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    for (const ShownRow& row : shownRows()) {
        const auto x = [&](qsizetype at) {
            return std::lower_bound(row.characters.begin(), row.characters.end(),
                                    std::pair(at, INT_MIN))
                ->second;
        };
        // The selected characters, and a column after the row's end for a selected break.
        QRegion selected;
        if (row.selected_from < row.selected_to) {
            selected += QRect(x(row.selected_from), row.rect.top(),
                              x(row.selected_to) - x(row.selected_from), row.rect.height());
        }
        if (row.break_selected) {
            selected +=
                QRect(row.characters.back().second, row.rect.top(), column(), row.rect.height());
        }
        for (const QRect& part : selected) {
            painter.fillRect(part, palette().color(QPalette::Highlight));
        }
        if (row.separator) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(0, row.rect.center().y(), viewport()->width() - 1,
                             row.rect.center().y());
            continue;
        }
        painter.setPen(row.colour);
        paintText(painter, row, ascent);
        if (selected.isEmpty()) continue;
        painter.save();
        painter.setClipRegion(selected);
        painter.setPen(palette().color(QPalette::HighlightedText));
        paintText(painter, row, ascent);
        painter.restore();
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

void OutputView::moveCursor(std::size_t row, std::optional<int> x, bool extend) {
    const std::size_t rows = rowCount();
    if (rows == 0) return;
    const std::size_t at = std::min(row, rows - 1);
    if (x) {
        const Place place = placeAt(at, *x);
        cursor_ = {place, place};
    } else {
        cursor_ = spanOf(at);
    }
    if (!extend || !anchor_) anchor_ = cursor_;
    scrollTo(at);
}

void OutputView::scrollTo(std::size_t at) {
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
        if (anchor_ && selectedBytes().begin < selectedBytes().end) {
            QApplication::clipboard()->setText(selectedText());
        }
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
            moveCursor(top == 0 ? 0 : top - 1, std::nullopt, extend);
            return;
        case Qt::Key_Down:
            moveCursor(anchor_ ? bottom + 1 : bottom, std::nullopt, extend);
            return;
        case Qt::Key_PageUp:
            moveCursor(top - std::min(top, page), std::nullopt, extend);
            return;
        case Qt::Key_PageDown:
            moveCursor(bottom + page, std::nullopt, extend);
            return;
        case Qt::Key_Home:
            moveCursor(0, std::nullopt, extend);
            return;
        case Qt::Key_End:
            moveCursor(rows == 0 ? 0 : rows - 1, std::nullopt, extend);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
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
    const QPoint point = event->position().toPoint();
    if (const auto row = rowAt(point.y())) {
        moveCursor(*row, point.x(), event->modifiers().testFlag(Qt::ShiftModifier));
    }
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton) || !anchor_) return;
    const QPoint point = event->position().toPoint();
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    // Dragged above or below the rows, the selection goes on a row at a time.
    if (point.y() < 0) {
        moveCursor(first == 0 ? 0 : first - 1, point.x(), true);
    } else if (const auto row = rowAt(point.y())) {
        moveCursor(*row, point.x(), true);
    } else {
        moveCursor(first + static_cast<std::size_t>(rowsInSight()), point.x(), true);
    }
}

}  // namespace pellora
