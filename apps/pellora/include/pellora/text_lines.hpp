// A text together with where its lines start, found once where the text is made (the solver
// thread), so that a view showing it a line at a time never walks the whole text again.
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
    // The length in bytes of the longest line.
    std::size_t longest() const { return longest_; }

  private:
    std::string text_;
    std::vector<std::size_t> starts_;
    std::size_t longest_ = 0;
};

}  // namespace pellora
