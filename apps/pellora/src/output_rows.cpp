/*
 * Maps the screen rows of captured stdout and stderr, each wrapped to a column count, onto places
 * within their lines, and turns spans of places back into text. Rows run through stdout first.
 * Only if stderr is non-empty, one separator row follows, then the stderr rows. Selection keeps an
 * anchor span and a cursor span and works out each row's highlighted range. ReadingPlace gives the
 * place at the top of a row, preferring a kept place stored for that same row.
 */
#include "pellora/output_rows.hpp"

#include <algorithm>

namespace pellora {

namespace {

// Bytes [begin, end) of the text of `lines`.
std::string_view piece(const TextLines& lines, std::size_t begin, std::size_t end) {
    return std::string_view(lines.text()).substr(begin, end - begin);
}

}  // namespace

OutputRows::OutputRows(const TextLines& out, const TextLines& err, std::size_t columns)
    : out_lines_(&out), err_lines_(&err), out_(out, columns), err_(err, columns) {}

std::size_t OutputRows::size() const {
    const bool has_err = !err_lines_->text().empty();
    // Example: 10 stdout rows and 3 stderr rows give 14; with empty stderr, 10.
    return out_.size() + (has_err ? 1 + err_.size() : 0);
}

const TextLines& OutputRows::lines_of(Place::Part part) const {
    return part == Place::Part::err ? *err_lines_ : *out_lines_;
}

Span OutputRows::span(std::size_t row) const {
    // Row out_.size() is the separator, and later rows index stderr starting one past it. Example:
    // with 10 stdout rows, row 12 is stderr row 1.
    if (row == out_.size()) return {{Place::Part::separator}, {Place::Part::separator}};
    const bool err = row > out_.size();
    const auto part = err ? Place::Part::err : Place::Part::out;
    const WrappedLines::Row bytes = err ? err_.row(row - out_.size() - 1) : out_.row(row);
    const std::size_t start = lines_of(part).start(bytes.line);
    return {{part, bytes.line, bytes.begin - start}, {part, bytes.line, bytes.end - start}};
}

std::string_view OutputRows::bytes(std::size_t row) const {
    const Span bytes = span(row);
    if (bytes.begin.part == Place::Part::separator) return {};
    const TextLines& lines = lines_of(bytes.begin.part);
    const std::size_t start = lines.start(bytes.begin.line);
    return piece(lines, start + bytes.begin.offset, start + bytes.end.offset);
}

bool OutputRows::ends_line(std::size_t row) const {
    const Span bytes = span(row);
    return bytes.end.part == Place::Part::separator ||
           bytes.end.offset == lines_of(bytes.end.part).line(bytes.end.line).size();
}

std::size_t OutputRows::row_of(const Place& place) const {
    switch (place.part) {
        case Place::Part::out:
            return out_.row_of(place.line, place.offset);
        case Place::Part::separator:
            return out_.size();
        case Place::Part::err:
            return out_.size() + 1 + err_.row_of(place.line, place.offset);
    }
    return 0;
}

std::pair<std::size_t, std::size_t> OutputRows::rows_of(const Span& span) const {
    // Only an empty row ends at its line's start; any other ends after its last byte.
    const Place last =
        span.end.offset == 0 ? span.end : Place{span.end.part, span.end.line, span.end.offset - 1};
    // Example: a row ending at offset 20 is looked up at offset 19, so it is not taken for the
    // next row, which begins at 20.
    const std::size_t first = row_of(span.begin);
    return {first, std::max(first, row_of(last))};
}

std::string OutputRows::text(const Span& span) const {
    using Part = Place::Part;
    const auto [from, to] = span;
    const auto at = [&](const Place& place) {
        return lines_of(place.part).start(place.line) + place.offset;
    };
    std::string copied;
    bool first = true;
    const auto add = [&](std::string_view piece) {
        if (!first) copied += '\n';
        copied += piece;
        first = false;
    };
    // Copies stdout from the start up to the end place or to the end of stdout. It adds an empty
    // piece when the span reaches or crosses the separator, then copies stderr up to the end
    // place. Pieces are joined with newlines, so a span from stdout into stderr has a blank line
    // between them.
    if (from.part == Part::out) {
        add(piece(*out_lines_, at(from),
                  to.part == Part::out ? at(to) : out_lines_->text().size()));
    }
    if (from.part != Part::err && to.part != Part::out) add({});
    if (to.part == Part::err) {
        add(piece(*err_lines_, from.part == Part::err ? at(from) : 0, at(to)));
    }
    return copied;
}

void Selection::clear() {
    anchor_.reset();
    cursor_ = {};
}

void Selection::move_to(const Span& span, bool extend) {
    cursor_ = span;
    // A plain move, or the first move, sets the anchor as well. An extending move keeps the anchor
    // and moves only the cursor.
    if (!extend || !anchor_) anchor_ = cursor_;
}

Span Selection::bytes() const {
    if (!anchor_) return {};
    return {std::min(anchor_->begin, cursor_.begin), std::max(anchor_->end, cursor_.end)};
}

Selection::InRow Selection::in_row(const OutputRows& rows, std::size_t row) const {
    InRow part;
    const Span chosen = bytes();
    if (chosen.empty()) return part;
    const Span held = rows.span(row);
    const Place from = std::max(chosen.begin, held.begin);
    const Place to = std::min(chosen.end, held.end);
    // The highlight is the overlap of the selection with the row's span, measured in offsets from
    // the row's start. With no overlap, from and to are left as they were.
    if (from < to) {
        part.from = from.offset - held.begin.offset;
        part.to = to.offset - held.begin.offset;
    }
    part.line_break = rows.ends_line(row) && chosen.begin <= held.end && held.end < chosen.end;
    return part;
}

std::string Selection::text(const OutputRows& rows) const { return rows.text(bytes()); }

Place ReadingPlace::top(const OutputRows& rows, std::size_t value) const {
    if (kept_ && kept_->second == value) return kept_->first;
    return rows.span(value).begin;
}

}  // namespace pellora
