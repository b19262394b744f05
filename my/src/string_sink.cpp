/*
 * Collects emitted lines into one text, each followed by a line break, until taken.
 */
#include "my/string_sink.hpp"

#include <utility>

namespace my {

void StringSink::emit(std::string line) {
    text_ += line;
    text_ += '\n';
}

std::string StringSink::take_text() { return std::exchange(text_, std::string()); }

}  // namespace my
