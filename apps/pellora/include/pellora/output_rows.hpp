// What a solver run printed as one view shows it: the rows of standard output, then, when
// there is any standard error, a separator row and the rows of standard error, all wrapped at
// the view's columns; the places in that text, which a new width keeps; the selection, kept
// as the bytes chosen; and the text that a copy of it takes.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pellora/text_lines.hpp"

namespace pellora {

// A place in the shown text, between two of its bytes, which a new width keeps where it
// numbers the rows afresh: the part it is in, its line and its byte in that line. The
// separator is a part of one empty line.
struct Place {
    enum class Part { out, separator, err } part = Part::out;
    std::size_t line = 0;
    std::size_t offset = 0;

    auto operator<=>(const Place&) const = default;
};

// The bytes of the shown text between two places, [begin, end).
struct Span {
    Place begin;
    Place end;

    bool empty() const { return !(begin < end); }
};

// The rows of the two outputs at `columns` (WrappedLines). Both TextLines must outlive this.
class OutputRows {
  public:
    OutputRows(const TextLines& out, const TextLines& err, std::size_t columns);

    std::size_t columns() const { return out_.columns(); }
    std::size_t size() const;
    // The bytes of row `row` (below size()): the separator's is empty.
    Span span(std::size_t row) const;
    // The text of row `row`: none for the separator.
    std::string_view bytes(std::size_t row) const;
    // Whether row `row` ends its line, so that its line break follows it.
    bool ends_line(std::size_t row) const;
    // The row that holds the byte after `place`; its line's last row at a line's end.
    std::size_t row_of(const Place& place) const;
    // The first and the last row that hold `span`: the row of its begin when it is empty.
    std::pair<std::size_t, std::size_t> rows_of(const Span& span) const;
    // The text of `span` as printed: a line cut into rows is one line again, standard output
    // and standard error are apart by an empty line.
    std::string text(const Span& span) const;

  private:
    const TextLines& lines_of(Place::Part part) const;

    const TextLines* out_lines_;
    const TextLines* err_lines_;
    WrappedLines out_;
    WrappedLines err_;
};

// The selection of a view: from an anchor to a cursor, each kept as the bytes it held when it
// was chosen, so that a new width, which shows them in other rows, neither widens nor moves
// what is selected. The keys choose whole rows; the mouse chooses places (empty spans).
class Selection {
  public:
    // The selected part of a row: its bytes [from, to) counted from the row's first, and
    // whether the line break after the row is selected too.
    struct InRow {
        std::size_t from = 0;
        std::size_t to = 0;
        bool line_break = false;
    };

    // Whether there is an anchor: a cursor that the keys can move on from.
    bool active() const { return anchor_.has_value(); }
    const Span& cursor() const { return cursor_; }
    void clear();
    // Moves the cursor to `span`, extending the selection from the anchor or starting a new
    // one there.
    void move_to(const Span& span, bool extend);
    // The bytes from the anchor's to the cursor's, whichever comes first; empty without an
    // anchor.
    Span bytes() const;
    InRow in_row(const OutputRows& rows, std::size_t row) const;
    // The selected text as printed (OutputRows::text).
    std::string text(const OutputRows& rows) const;

  private:
    std::optional<Span> anchor_;
    Span cursor_;
};

// The place kept at the top of a view and the scroll value that showed it: until the view is
// scrolled, a new width keeps that place at the top, not the first byte of the row that held
// it, so that the top row comes back when the width does.
class ReadingPlace {
  public:
    // The place to keep at the top when the rows change: the one kept, while the first row
    // shown is still `value`, the row it was kept with; else the first byte of row `value` of
    // `rows`, the rows shown until now.
    Place top(const OutputRows& rows, std::size_t value) const;
    // Keeps `top`, which row `value` shows at the top.
    void keep(const Place& top, std::size_t value) { kept_ = {top, value}; }
    void clear() { kept_.reset(); }

  private:
    std::optional<std::pair<Place, std::size_t>> kept_;
};

}  // namespace pellora
