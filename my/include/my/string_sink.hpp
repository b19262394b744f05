// An output sink that gathers a whole report in memory, for a window to show.
#pragma once

#include <string>

#include "my/output.hpp"

namespace my {

class StringSink : public OutputSink {
  public:
    // Appends the line and one line break to the text.
    void emit(std::string line) override;

    const std::string& text() const { return text_; }
    // Hands the collected text over, leaving the sink empty.
    std::string take_text();

  private:
    std::string text_;
};

}  // namespace my
