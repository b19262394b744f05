// The texts that varnel itself gives its users, each worded here once (the engine's own are in
// engine/messages.hpp). {} marks where a value goes.
#pragma once

#include <string_view>

namespace varnel {

// A flow file that could not be read: the reader's text.
inline constexpr std::string_view kReadFailedLine = "  [Error] {}\n\n";
// The debug form of a system error: its number, its kind and its description.
inline constexpr std::string_view kOsErrorDebug = "Os {{ code: {}, kind: {}, message: {} }}";
// The same for an error that concerns a file or folder, which the last field names.
inline constexpr std::string_view kOsErrorDebugWithPath =
    "Os {{ code: {}, kind: {}, message: {}, path: {} }}";

}  // namespace varnel
