/*
 * Measures text in display columns and wraps it into rows. TextLines splits the text at newlines
 * and stores packed runs of equal width and byte length for each line that is not pure ASCII; an
 * ASCII line's width is its byte count. WrappedLines cuts lines into rows of a fixed width and
 * precomputes row starts only for those non-ASCII lines. It also notes the first row of every
 * kNoteEvery-th line, so finding a row walks at most one block of lines.
 */
#include "pellora/text_lines.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace pellora {

namespace {

bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

bool all_ascii(std::string_view text) { return std::all_of(text.begin(), text.end(), is_ascii); }

// The code point that starts at byte `at` of `text`, and the byte after it.
std::pair<UChar32, std::size_t> code_point_at(std::string_view text, std::size_t at) {
    UChar32 code = 0;
    auto next = static_cast<std::int32_t>(at);
    U8_NEXT(text.data(), next, static_cast<std::int32_t>(text.size()), code);
    return {code, static_cast<std::size_t>(next)};
}

// The columns of one character, `bytes`, from its first code point: its second may ask for
// the emoji form (U+FE0F).
unsigned width_of(std::string_view bytes) {
    // A character whose first byte is ASCII, control characters included, takes one column, so an
    // ASCII letter with combining marks is one column.
    if (is_ascii(bytes.front())) return 1;
    const auto [code, next] = code_point_at(bytes, 0);
    const auto width = u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH);
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH ||
        u_hasBinaryProperty(code, UCHAR_EMOJI_PRESENTATION) ||
        (next < bytes.size() && code_point_at(bytes, next).first == 0xFE0F)) {
        return 2;
    }
    const auto type = u_charType(code);
    // The vowels and final consonants of a Hangul syllable written in letters join its
    // first consonant, which holds the syllable's two columns.
    const bool joins = code >= 0x1160 && code <= 0x11FF;
    // Marks, format characters and the joining Hangul letters take no column; everything else
    // takes one, ambiguous-width characters included.
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR || joins
               ? 0
               : 1;
}

// Calls `found` with the bytes [begin, end) of every character of `text` (valid UTF-8), in
// order, by the rules of characters as the user sees them.
template <typename Found>
void for_each_character(std::string_view text, Found found) {
    if (text.empty()) return;
    // One for each thread: making one costs several times what using it does.
    thread_local UErrorCode made = U_ZERO_ERROR;
    thread_local const std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), made));
    // Each call starts from the creation status, so if creating the iterator failed, the ICU calls
    // below return at once and the code-point fallback runs.
    UErrorCode status = made;
    UText shown = UTEXT_INITIALIZER;
    utext_openUTF8(&shown, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) breaks->setText(&shown, status);
    if (U_SUCCESS(status)) {
        std::size_t begin = 0;
        for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
             end = breaks->next()) {
            found(begin, static_cast<std::size_t>(end));
            begin = static_cast<std::size_t>(end);
        }
    } else {
        // Without the rules every code point is a character.
        for (std::size_t begin = 0; begin < text.size();) {
            // U8_NEXT advances by at least one byte even on ill-formed input, so the loop ends.
            const std::size_t end = code_point_at(text, begin).second;
            found(begin, end);
            begin = end;
        }
    }
    utext_close(&shown);
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::vector<Character> characters_of(std::string_view text) {
    std::vector<Character> found;
    // Pure ASCII skips the break iterator: each byte is a one-column character.
    if (all_ascii(text)) {
        for (std::size_t at = 0; at < text.size(); ++at) found.push_back({at, at + 1, 1});
        return found;
    }
    for_each_character(text, [&](std::size_t begin, std::size_t end) {
        found.push_back({begin, end, width_of(text.substr(begin, end - begin))});
    });
    return found;
}

// Each non-continuation byte starts a code point, and a four-byte lead (0xF0 or more) needs a
// surrogate pair. For example, a, é and a four-byte emoji take 1+2+4 bytes and count 1+1+2 = 4
// units.
std::size_t utf16_length(std::string_view bytes) {
    std::size_t units = 0;
    for (const char byte : bytes) {
        if (!is_continuation(byte)) units += static_cast<unsigned char>(byte) >= 0xF0 ? 2 : 1;
    }
    return units;
}

// This is the inverse of utf16_length: it gives the byte length of the first `units` units and
// stops at the end of `bytes`. A count that ends inside a surrogate pair takes the whole code
// point, so for a four-byte character followed by 'a', units 1 gives 4 bytes.
std::size_t utf8_length(std::string_view bytes, std::size_t units) {
    std::size_t at = 0;
    for (std::size_t taken = 0; at < bytes.size() && taken < units;) {
        taken += static_cast<unsigned char>(bytes[at]) >= 0xF0 ? 2 : 1;
        ++at;
        while (at < bytes.size() && is_continuation(bytes[at])) ++at;
    }
    return at;
}

TextLines::TextLines(std::string text) : text_(std::move(text)) {
    std::size_t start = 0;
    for (;;) {
        // Empty text still gives one empty line, and a trailing newline adds an empty last line;
        // no line includes its '\n'.
        starts_.push_back(start);
        const std::size_t end = std::min(text_.find('\n', start), text_.size());
        const std::string_view line = std::string_view(text_).substr(start, end - start);
        std::size_t columns = line.size();
        if (!all_ascii(line)) {
            mixed_lines_.push_back(starts_.size() - 1);
            columns = add_runs(line);
            mixed_columns_ += columns;
        }
        widest_ = std::max(widest_, columns);
        if (end == text_.size()) break;
        start = end + 1;
    }
}

std::size_t TextLines::add_runs(std::string_view line) {
    std::size_t columns = 0;
    Run run{0};
    const auto add = [&](unsigned width, std::size_t bytes, std::size_t count) {
        // Packs the width at bit 14, the byte length at bit 9 and the count at bit 0 of one 16-bit
        // value.
        run.value = static_cast<std::uint16_t>(width << 14 | bytes << 9 | count);
        runs_.push_back(run);
    };
    for_each_character(line, [&](std::size_t begin, std::size_t end) {
        const unsigned width = width_of(line.substr(begin, end - begin));
        columns += width;
        const std::size_t bytes = end - begin;
        // A character joins the last run only when that run began in this line (run_starts_.back()
        // is where this line's runs start), is not a piece of a long character, matches its width
        // and bytes and has room left. Then ++run.value raises the count held in the low bits, so
        // three two-byte one-column letters make one run of count 3.
        if (!runs_.empty() && run_starts_.back() < runs_.size() && !run.continued() &&
            run.width() == width && run.bytes() == bytes && run.count() < Run::kMostCount) {
            runs_.back().value = ++run.value;
            return;
        }
        // Longer characters are cut into pieces below. The first piece carries the width and later
        // pieces get kind 3, which width_of never returns. Each piece ends before a lead byte, so
        // no code point is split.
        if (bytes <= Run::kMostBytes) {
            add(width, bytes, 1);
            return;
        }
        // Pieces of a long character end between code points.
        for (unsigned kind = width; begin < end; kind = 3) {
            std::size_t piece_end = std::min(end, begin + Run::kMostBytes);
            while (piece_end < end && is_continuation(line[piece_end])) --piece_end;
            add(kind, piece_end - begin, 1);
            begin = piece_end;
        }
    });
    run_starts_.push_back(runs_.size());
    return columns;
}

std::string_view TextLines::line(std::size_t at) const {
    const std::size_t start = starts_.at(at);
    // Every line except the last ends one byte before the next start, which leaves out its '\n'.
    // starts_.at throws for a line past the end.
    const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] - 1 : text_.size();
    return std::string_view(text_).substr(start, end - start);
}

WrappedLines::WrappedLines(const TextLines& lines, std::size_t columns)
    : lines_(&lines), columns_(std::max<std::size_t>(columns, 2)), row_starts_from_{0} {
    // When no line is wider than a row, nothing is wrapped: rows are lines, first_rows_ stays
    // empty, and row() and row_of() take their fast path on that.
    if (lines.widest() <= columns_) {
        size_ = lines.size();
        return;
    }
    first_rows_.reserve(lines.size() / kNoteEvery + 1);
    row_starts_.reserve(lines.mixed_columns() / columns_);
    row_starts_from_.reserve(lines.mixed_lines().size() + 1);
    std::size_t mixed = 0;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at % kNoteEvery == 0) first_rows_.push_back(size_);
        if (mixed < lines.mixed_lines().size() && lines.mixed_lines()[mixed] == at) {
            // The row starts must exist before rows_of reads row_starts_from_[mixed + 1] for this
            // line.
            add_row_starts(mixed);
        }
        size_ += rows_of(at, mixed);
    }
}

void WrappedLines::add_row_starts(std::size_t mixed) {
    // `width` and `bytes` fill the current row, `at` is the byte offset in the line, and a row
    // closes on columns or on most_bytes. For example, with four columns and the byte cap not
    // reached, five three-byte two-column characters go 2, 2 and 1 per row, storing starts 6 and
    // 12.
    const std::size_t most_bytes = kRowBytes * columns_;
    std::size_t width = 0;
    std::size_t bytes = 0;
    std::size_t at = 0;
    const TextLines::Run* end = lines_->runs_end(mixed);
    for (const TextLines::Run* run = lines_->runs_begin(mixed); run != end; ++run) {
        // A character begins a row when it does not fit whole; only one longer than a row is
        // cut, where its pieces reach beyond the row's bytes.
        std::size_t whole = run->bytes();
        for (const TextLines::Run* more = run + 1;
             !run->continued() && more != end && more->continued(); ++more) {
            whole += more->bytes();
        }
        for (std::size_t left = run->count(); left > 0;) {
            const std::size_t by_width =
                run->width() == 0 ? left : (columns_ - width) / run->width();
            const std::size_t by_bytes =
                bytes + whole <= most_bytes ? 1 + (most_bytes - bytes - whole) / run->bytes() : 0;
            const std::size_t fit = std::min({left, by_width, by_bytes});
            if (fit == 0 && bytes > 0) {
                row_starts_.push_back(at);
                width = 0;
                bytes = 0;
                continue;
            }
            // An empty row takes one character even when it does not fit, so the loop always
            // advances.
            const std::size_t taken = std::max<std::size_t>(fit, 1);
            width += taken * run->width();
            bytes += taken * run->bytes();
            at += taken * run->bytes();
            left -= taken;
        }
    }
    row_starts_from_.push_back(row_starts_.size());
}

std::size_t WrappedLines::rows_of(std::size_t line, std::size_t& mixed) const {
    const std::vector<std::size_t>& mixed_lines = lines_->mixed_lines();
    if (mixed < mixed_lines.size() && mixed_lines[mixed] == line) {
        // A mixed line has one row more than its stored starts, because its first row starts at 0
        // and is not stored. The cursor then moves past this line.
        const std::size_t rows = row_starts_from_[mixed + 1] - row_starts_from_[mixed] + 1;
        ++mixed;
        return rows;
    }
    const std::size_t length = lines_->line(line).size();
    // An ASCII line takes its length divided by the row width, rounded up, and an empty line still
    // takes one row: 10 bytes over 4 columns give 3 rows.
    return length <= columns_ ? 1 : (length + columns_ - 1) / columns_;
}

std::size_t WrappedLines::mixed_from(std::size_t line) const {
    const std::vector<std::size_t>& mixed_lines = lines_->mixed_lines();
    return static_cast<std::size_t>(std::lower_bound(mixed_lines.begin(), mixed_lines.end(), line) -
                                    mixed_lines.begin());
}

std::size_t WrappedLines::row_begin(std::size_t line, std::size_t mixed, std::size_t nth) const {
    const std::size_t length = lines_->line(line).size();
    if (nth == 0) return 0;
    if (mixed >= lines_->mixed_lines().size() || lines_->mixed_lines()[mixed] != line) {
        return std::min(nth * columns_, length);
    }
    const std::size_t at = row_starts_from_[mixed] + nth - 1;
    return at < row_starts_from_[mixed + 1] ? row_starts_[at] : length;
}

std::pair<std::size_t, std::size_t> WrappedLines::first_row(std::size_t line) const {
    std::size_t first = first_rows_[line / kNoteEvery];
    std::size_t before = line - line % kNoteEvery;
    std::size_t mixed = mixed_from(before);
    for (; before < line; ++before) first += rows_of(before, mixed);
    return {first, mixed};
}

WrappedLines::Row WrappedLines::row(std::size_t at) const {
    if (first_rows_.empty()) {
        const std::size_t start = lines_->start(at);
        return {at, start, start + lines_->line(at).size()};
    }
    // upper_bound followed by prev gives the last block whose first row is at or before `at`.
    const auto note = std::prev(std::upper_bound(first_rows_.begin(), first_rows_.end(), at));
    std::size_t line = static_cast<std::size_t>(note - first_rows_.begin()) * kNoteEvery;
    std::size_t nth = at - *note;
    std::size_t mixed = mixed_from(line);
    for (;;) {
        // rows_of advances its cursor past a mixed line, so a copy is used. `mixed` moves only
        // when the walk leaves a line and stays on the found line for row_begin.
        std::size_t after = mixed;
        const std::size_t rows = rows_of(line, after);
        if (nth < rows) break;
        nth -= rows;
        mixed = after;
        ++line;
    }
    const std::size_t start = lines_->start(line);
    return {line, start + row_begin(line, mixed, nth), start + row_begin(line, mixed, nth + 1)};
}

std::size_t WrappedLines::row_of(std::size_t line, std::size_t offset) const {
    if (first_rows_.empty()) return line;
    const auto [first, mixed] = first_row(line);
    std::size_t after = mixed;
    const std::size_t rows = rows_of(line, after);
    // For an ASCII line the row is the offset divided by the row width, capped at the last row.
    // With 4 columns, offset 8 in an 8-byte line stays on row 1.
    if (after == mixed) return first + std::min(offset / columns_, rows - 1);
    const auto starts = row_starts_.begin();
    // For a mixed line this counts the stored starts at or before `offset`, so an offset on a row
    // start belongs to the row it begins.
    return first +
           static_cast<std::size_t>(
               std::upper_bound(starts + static_cast<std::ptrdiff_t>(row_starts_from_[mixed]),
                                starts + static_cast<std::ptrdiff_t>(row_starts_from_[mixed + 1]),
                                offset) -
               (starts + static_cast<std::ptrdiff_t>(row_starts_from_[mixed])));
}

}  // namespace pellora
