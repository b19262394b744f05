// A text together with where its lines start and how wide its characters are shown, found
// once where the text is made (the solver thread), so that a view showing it a line at a time
// never walks the whole text again; and the rows in which a view of a given width shows those
// lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellora {

// A character as the user sees it (a grapheme cluster: a letter with its accents, an emoji
// with its skin tone, a flag) in a text: its bytes [begin, end) and the columns a monospace
// view gives it, as a terminal does: 2 for a wide or fullwidth character (CJK) and an emoji
// shown as one, 0 for one that is only a combining mark or a format character, else 1 (a
// control character too, which a view shows as a mark of one column).
struct Character {
    std::size_t begin = 0;
    std::size_t end = 0;
    unsigned width = 1;

    bool operator==(const Character&) const = default;
};

// The characters of `text` (valid UTF-8), in order. Only whole characters of a longer text
// are found again alike: `text` starts on a break between characters.
std::vector<Character> characters_of(std::string_view text);

// The UTF-16 code units that UTF-8 `bytes` take, two for a code point of four bytes; and the
// bytes that the first `units` of them take.
std::size_t utf16_length(std::string_view bytes);
std::size_t utf8_length(std::string_view bytes, std::size_t units);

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
    // The columns of the widest line.
    std::size_t widest() const { return widest_; }

    // A run of a line's characters as WrappedLines reads them: `count` characters of
    // `bytes` bytes and `width` columns each. A character of more than kMostBytes bytes is a
    // run of its own that goes on in runs that are `continued`: no row may break before them
    // but inside a character longer than a row.
    struct Run {
        static constexpr std::size_t kMostBytes = 31;
        static constexpr std::size_t kMostCount = 511;

        std::uint16_t value;

        unsigned width() const { return continued() ? 0 : value >> 14; }
        bool continued() const { return value >> 14 == 3; }
        std::size_t bytes() const { return (value >> 9) & 31; }
        std::size_t count() const { return value & 511; }
    };
    // The lines that hold a byte outside ASCII, in order: all others show a byte a column;
    // and their columns all together.
    std::size_t mixed_columns() const { return mixed_columns_; }
    const std::vector<std::size_t>& mixed_lines() const { return mixed_lines_; }
    // The runs of mixed line `at` (the at-th of mixed_lines()), in order.
    const Run* runs_begin(std::size_t at) const { return runs_.data() + run_starts_[at]; }
    const Run* runs_end(std::size_t at) const { return runs_.data() + run_starts_[at + 1]; }

  private:
    // Notes the runs of `line` (a mixed one) and returns its columns.
    std::size_t add_runs(std::string_view line);

    std::string text_;
    std::vector<std::size_t> starts_;
    std::size_t widest_ = 0;
    std::vector<std::size_t> mixed_lines_;
    std::size_t mixed_columns_ = 0;
    std::vector<std::size_t> run_starts_{0};
    std::vector<Run> runs_;
};

// The rows of a TextLines as a view `columns` columns wide shows them: each line starts a
// row, and a line wider than a row goes on in the rows under it, so that every character of
// any line, however long, lies in a row of the view's width. A row ends before the character
// that would make it wider than `columns` (a wide character that finds one column left begins
// the next row) or longer than kRowBytes bytes a column; only a character longer than that is
// cut, between its code points. Every row holds a character.
//
// A new width walks the lines' starts, noting the first row of every 1024th line, and the
// runs of the mixed lines, noting where their rows start; a line of ASCII needs no notes.
// Finding a row is a binary search among the notes, then a walk over at most 1024 lines;
// finding the row of a line's byte, a walk over at most 1024 lines and, in a mixed line, a
// binary search among its rows. The TextLines must outlive this.
class WrappedLines {
  public:
    static constexpr std::size_t kRowBytes = 64;

    // A row: the line it belongs to and its bytes of text(), [begin, end).
    struct Row {
        std::size_t line = 0;
        std::size_t begin = 0;
        std::size_t end = 0;

        bool operator==(const Row&) const = default;
    };

    // `columns` below 2 counts as 2, the widest character.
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

    // Notes where the rows of mixed line `mixed` start, but its first.
    void add_row_starts(std::size_t mixed);
    // The rows of `line`; `mixed` is the index in the mixed lines of the first at or after it,
    // and moves past `line` when `line` is one.
    std::size_t rows_of(std::size_t line, std::size_t& mixed) const;
    // Where row `nth` of `line` begins, in bytes from the line's start; `mixed` is the index of
    // `line` in the mixed lines, or none.
    std::size_t row_begin(std::size_t line, std::size_t mixed, std::size_t nth) const;
    // The index of the first mixed line at or after `line`.
    std::size_t mixed_from(std::size_t line) const;
    // The first row of `line` and the index of the first mixed line at or after it.
    std::pair<std::size_t, std::size_t> first_row(std::size_t line) const;

    const TextLines* lines_;
    std::size_t columns_;
    // The first row of lines 0, kNoteEvery, 2 * kNoteEvery, ...; empty when every line is a
    // row.
    std::vector<std::size_t> first_rows_;
    // Where the rows of each mixed line start in it, but its first: those of mixed line k are
    // [row_starts_from_[k], row_starts_from_[k + 1]) of row_starts_.
    std::vector<std::size_t> row_starts_;
    std::vector<std::size_t> row_starts_from_;
    std::size_t size_ = 0;
};

}  // namespace pellora
