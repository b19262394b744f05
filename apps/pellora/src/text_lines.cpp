#include "pellora/text_lines.hpp"

#include <algorithm>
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

}  // namespace pellora
