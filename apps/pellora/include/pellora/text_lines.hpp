// A text together with where its lines start, found once where the text is made (the solver
// thread), so that a view showing it a line at a time never walks the whole text again; and
// the rows in which a view of a given width shows those lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellora {

class TextLines {
  public:
    // The empty text: one empty line.
    TextLines() : TextLines(std::string()) {}
    explicit TextLines(std::string text);

    const std::string& text() const { return text_; }
    // One more than the text has line feeds: a text that ends in a line feed ends in an
    // empty line.
    std::size_t size() const { return starts_.size(); }
    // Line `at` (below size()) without its line feed.
    std::string_view line(std::size_t at) const;
    // Where line `at` (below size()) starts in text().
    std::size_t start(std::size_t at) const { return starts_.at(at); }
    // The length in bytes of the longest line.
    std::size_t longest() const { return longest_; }

  private:
    std::string text_;
    std::vector<std::size_t> starts_;
    std::size_t longest_ = 0;
};

// The rows of a TextLines as a view `columns` characters wide shows them: each line starts a
// row, and a line longer than a row goes on in the rows under it, so that every character of
// any line, however long, lies in a row of the view's width. Row n of a line ends where
// (n + 1) * `columns` bytes of it end, moved back to the start of the character there as the
// user sees it (a grapheme cluster: a letter with its accents, an emoji with its skin tone, a
// flag; the text is valid UTF-8), but not back to where n * `columns` bytes end: a character
// longer than a whole row is cut between its code points. Past the character it begins with,
// a row thus holds at most `columns` bytes, and since no character of a monospace font is
// wider than its bytes and a wide one (three bytes or more) is two columns, a row is at most
// `columns` + 1 columns wide. A line of letters outside ASCII thus wraps before the right edge
// rather than beyond it.
//
// A new width costs nothing when the longest line fits in a row, else one walk over the
// lines' starts that notes the first row of every 1024th line: the rows need no memory of
// their own, which would cost more in page faults than the walk when every line wraps.
// Finding a row is a binary search among those notes, then a walk over at most 1024 lines;
// finding the row of a line's byte, a walk over at most 1024 lines. Where a row ends is
// found from the bytes before it: at most 64 more than a row, or back over a run of flags
// (at most 4096 halves, past which the halves of a run pair from where the count stopped).
// The TextLines must outlive this.
class WrappedLines {
  public:
    // A row: the line it belongs to and its bytes of text(), [begin, end).
    struct Row {
        std::size_t line = 0;
        std::size_t begin = 0;
        std::size_t end = 0;

        bool operator==(const Row&) const = default;
    };

    // `columns` below 4 counts as 4, the longest UTF-8 sequence, so that every row holds a
    // character.
    WrappedLines(const TextLines& lines, std::size_t columns);

    std::size_t columns() const { return columns_; }
    std::size_t size() const { return size_; }
    // Row `at` (below size()).
    Row row(std::size_t at) const;
    // The row holding byte `offset` of line `line` (below the TextLines' size()), counted from
    // the line's start; the line's last row for an offset at or past its end.
    std::size_t row_of(std::size_t line, std::size_t offset) const;

  private:
    static constexpr std::size_t kNoteEvery = 1024;

    std::size_t rows_of(std::size_t line) const;
    // Where row `nth` of `line` ends, in bytes from the line's start.
    std::size_t row_end(std::size_t line, std::size_t nth) const;

    const TextLines* lines_;
    std::size_t columns_;
    // The first row of lines 0, kNoteEvery, 2 * kNoteEvery, ...; empty when every line is a
    // row.
    std::vector<std::size_t> first_rows_;
    std::size_t size_ = 0;
};

}  // namespace pellora
