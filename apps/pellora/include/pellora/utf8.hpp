// UTF-8 checks for the picker: the names file and paths must be valid UTF-8, and what the
// solver prints is shown with every invalid byte sequence replaced.
#pragma once

#include <string>
#include <string_view>

namespace pellora {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text, each maximal ill-formed subsequence replaced by one U+FFFD, so a
// stray byte gives one replacement and a cut-off multi-byte sequence gives one as well.
std::string decode_lossy(std::string_view bytes);

// `text` (valid UTF-8) without leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace pellora
