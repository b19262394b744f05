#include "pellora/text_lines.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace pellora {

namespace {

// How far before a row the rules of characters as the user sees them read to find the breaks
// in it: further than any character but a run of flags reaches, the longest emoji sequence
// joined by zero-width joiners included.
constexpr std::size_t kContext = 64;
// How many halves of flags the rules count back to pair them from the start of their run: a
// longer run is no text anyone reads, and its halves pair from where the count stops, so that
// a row of it costs no more than one of any other text.
constexpr std::size_t kIndicators = 4096;

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// The start of the code point that holds byte `at` of `text`.
std::size_t code_point_start(std::string_view text, std::size_t at) {
    while (at > 0 && is_continuation(text[at])) --at;
    return at;
}

// Whether a regional indicator (U+1F1E6 to U+1F1FF, half a flag) ends at byte `end`.
bool indicator_before(std::string_view text, std::size_t end) {
    return end >= 4 && text.substr(end - 4, 3) == "\xF0\x9F\x87" &&
           static_cast<unsigned char>(text[end - 1]) >= 0xA6;
}

// Where the rules of characters as the user sees them start reading so as to find the breaks
// after byte `from` as they would from the line's start: the code point kContext bytes before
// it, moved back to the start of a flag whose second half it is (the halves of flags pair
// from the start of their run).
std::size_t reading_start(std::string_view text, std::size_t from) {
    const std::size_t start = code_point_start(text, from > kContext ? from - kContext : 0);
    std::size_t indicators = 0;
    for (std::size_t end = start; indicators < kIndicators && indicator_before(text, end);
         end -= 4) {
        ++indicators;
    }
    return indicators % 2 == 0 ? start : start - 4;
}

// The last break between characters as the user sees them (grapheme clusters: a letter with
// its accents, an emoji with its skin tone, a flag) after byte `after` of `text` and at most
// at byte `at` (below the text's size); when a character is longer than that, so that there
// is none, the start of the code point that holds `at`.
std::size_t character_start(std::string_view text, std::size_t after, std::size_t at) {
    // Two ASCII characters are always apart: a carriage return and a line feed never meet in
    // a line.
    if (is_ascii(text[at - 1]) && is_ascii(text[at])) return at;
    const std::size_t last = code_point_start(text, at);
    const std::size_t start = reading_start(text, after);
    // A break is decided by the code point after it, which the four bytes after `last` hold.
    const std::size_t end = std::min(text.size(), last + 4);
    // One for each thread: making one costs several times what using it does.
    thread_local UErrorCode made = U_ZERO_ERROR;
    thread_local const std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), made));
    UErrorCode status = made;
    UText window = UTEXT_INITIALIZER;
    utext_openUTF8(&window, text.data() + start, static_cast<std::int64_t>(end - start), &status);
    if (U_SUCCESS(status)) breaks->setText(&window, status);
    std::size_t found = 0;
    if (U_SUCCESS(status)) {
        const auto local = static_cast<std::int32_t>(last - start);
        const std::int32_t before = breaks->isBoundary(local) ? local : breaks->preceding(local);
        if (before != icu::BreakIterator::DONE) found = start + static_cast<std::size_t>(before);
    }
    utext_close(&window);
    return found > after ? found : last;
}

}  // namespace

TextLines::TextLines(std::string text) : text_(std::move(text)) {
    std::size_t start = 0;
    for (;;) {
        starts_.push_back(start);
        const std::size_t end = std::min(text_.find('\n', start), text_.size());
        longest_ = std::max(longest_, end - start);
        if (end == text_.size()) break;
        start = end + 1;
    }
}

std::string_view TextLines::line(std::size_t at) const {
    const std::size_t start = starts_.at(at);
    const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] - 1 : text_.size();
    return std::string_view(text_).substr(start, end - start);
}

WrappedLines::WrappedLines(const TextLines& lines, std::size_t columns)
    : lines_(&lines), columns_(std::max<std::size_t>(columns, 4)) {
    if (lines.longest() <= columns_) {
        size_ = lines.size();
        return;
    }
    first_rows_.reserve(lines.size() / kNoteEvery + 1);
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at % kNoteEvery == 0) first_rows_.push_back(size_);
        size_ += rows_of(at);
    }
}

std::size_t WrappedLines::rows_of(std::size_t line) const {
    const std::size_t length = lines_->line(line).size();
    return length <= columns_ ? 1 : (length + columns_ - 1) / columns_;
}

std::size_t WrappedLines::row_end(std::size_t line, std::size_t nth) const {
    const std::string_view text = lines_->line(line);
    const std::size_t end = (nth + 1) * columns_;
    if (end >= text.size()) return text.size();
    return character_start(text, nth * columns_, end);
}

WrappedLines::Row WrappedLines::row(std::size_t at) const {
    std::size_t line = at;
    std::size_t nth = 0;
    if (!first_rows_.empty()) {
        const auto note = std::prev(std::upper_bound(first_rows_.begin(), first_rows_.end(), at));
        line = static_cast<std::size_t>(note - first_rows_.begin()) * kNoteEvery;
        nth = at - *note;
        for (std::size_t rows = rows_of(line); nth >= rows; rows = rows_of(line)) {
            nth -= rows;
            ++line;
        }
    }
    const std::size_t start = lines_->start(line);
    const std::size_t begin = nth == 0 ? 0 : row_end(line, nth - 1);
    return {line, start + begin, start + row_end(line, nth)};
}

std::size_t WrappedLines::row_of(std::size_t line, std::size_t offset) const {
    std::size_t first = line;
    if (!first_rows_.empty()) {
        first = first_rows_[line / kNoteEvery];
        for (std::size_t before = line - line % kNoteEvery; before < line; ++before) {
            first += rows_of(before);
        }
    }
    // Row n ends after n * columns bytes (each row holds at least a byte), at the latest
    // after (n + 1) * columns: the byte lies in the row its offset names or the next.
    const std::size_t rows = rows_of(line);
    std::size_t nth = std::min(offset / columns_, rows - 1);
    if (nth + 1 < rows && row_end(line, nth) <= offset) ++nth;
    return first + nth;
}

}  // namespace pellora
