#include "pellora/text_lines.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pellora {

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
    std::size_t end = (nth + 1) * columns_;
    if (end >= text.size()) return text.size();
    // A continuation byte of UTF-8 is 10xxxxxx.
    while ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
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
