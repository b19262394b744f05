#include "pellora/gui/output_view.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>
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
        rows_.reset();
        selection_.clear();
        reading_place_.clear();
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
        if (rows_ && columns == wrapped_at_) return;
        if (rows_ && !top) top = reading_place_.top(*rows_, static_cast<std::size_t>(bar->value()));
        wrapped_at_ = columns;
        rows_.emplace(shown_->stdout_text, shown_->stderr_text, columns);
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
        bar->setValue(static_cast<int>(std::min<std::size_t>(rows_->row_of(*top), INT_MAX)));
        reading_place_.keep(*top, static_cast<std::size_t>(bar->value()));
    }
}

bool OutputView::event(QEvent* event) {
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Resize) fitRows();
    return handled;
}

std::size_t OutputView::rowCount() const { return rows_ ? rows_->size() : 0; }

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
    const Place::Part part = rows_->span(row).begin.part;
    painted.separator = part == Place::Part::separator;
    painted.colour = part == Place::Part::err ? error_colour : palette().color(QPalette::Text);
    const std::string_view bytes = rows_->bytes(row);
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
    // The selected bytes as characters of the text.
    const Selection::InRow selected = selection_.in_row(*rows_, row);
    painted.selected_from = static_cast<qsizetype>(utf16_length(bytes.substr(0, selected.from)));
    painted.selected_to = static_cast<qsizetype>(utf16_length(bytes.substr(0, selected.to)));
    painted.break_selected = selected.line_break;
    return painted;
}

Place OutputView::placeAt(std::size_t row, int x) const {
    Place place = rows_->span(row).begin;
    if (place.part == Place::Part::separator) return place;
    const ShownRow shown = shownRow(row, 0);
    const auto nearest = std::min_element(
        shown.characters.begin(), shown.characters.end(), [x](const auto& a, const auto& b) {
            return std::abs(a.second - x) < std::abs(b.second - x);
        });
    place.offset += utf8_length(rows_->bytes(row), static_cast<std::size_t>(nearest->first));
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
    if (!hasFocus() || !selection_.active()) return;
    const auto [top, bottom] = rows_->rows_of(selection_.cursor());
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
    if (!selection_.active() || rowCount() == 0) return {};
    return QString::fromStdString(selection_.text(*rows_));
}

void OutputView::moveCursor(std::size_t row, std::optional<int> x, bool extend) {
    const std::size_t rows = rowCount();
    if (rows == 0) return;
    const std::size_t at = std::min(row, rows - 1);
    const Place place = x ? placeAt(at, *x) : Place{};
    selection_.move_to(x ? Span{place, place} : rows_->span(at), extend);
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
        if (!selection_.bytes().empty()) {
            QApplication::clipboard()->setText(selectedText());
        }
        return;
    }
    const std::size_t rows = rowCount();
    if (event->matches(QKeySequence::SelectAll) && rows > 0) {
        selection_.move_to(rows_->span(0), false);
        selection_.move_to(rows_->span(rows - 1), true);
        viewport()->update();
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    // With nothing selected yet, the keys start from the first row in sight; upwards they
    // start from the cursor's first row, downwards from its last.
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    const bool active = selection_.active();
    const auto [top, bottom] =
        active ? rows_->rows_of(selection_.cursor()) : std::pair(first, first);
    const auto page = static_cast<std::size_t>(rowsInSight());
    switch (event->key()) {
        case Qt::Key_Up:
            moveCursor(top == 0 ? 0 : top - 1, std::nullopt, extend);
            return;
        case Qt::Key_Down:
            moveCursor(active ? bottom + 1 : bottom, std::nullopt, extend);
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
    if (!event->buttons().testFlag(Qt::LeftButton) || !selection_.active()) return;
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
