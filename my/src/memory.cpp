/*
 * Estimates how much memory the process can still take. It reports the system's available memory
 * from /proc/meminfo, and the room left under the address-space limit, which is that limit minus
 * the VmSize in /proc/self/status. proc_kilobytes reads both files, whose lines look like "Key:
 * 123 kB", and returns bytes.
 */
#include "my/memory.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "my/files.hpp"

namespace my {

namespace {

// The room below the address-space limit; absent without a limit.
std::optional<std::uint64_t> address_space_left() {
    rlimit limit{};
    // A failed getrlimit or an unlimited address space gives no value rather than a figure.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const auto used = proc_kilobytes(read_whole_file("/proc/self/status").value_or(""), "VmSize");
    if (!used) return std::nullopt;
    const std::uint64_t cap = limit.rlim_cur;
    // A process already above its limit gets 0 instead of an unsigned difference that wraps
    // around.
    return cap > *used ? cap - *used : 0;
}

}  // namespace

std::optional<std::uint64_t> proc_kilobytes(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a line feed; npos is clamped to the end, so that line is still
        // read.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The colon must follow the key directly, so a longer key such as "VmSizeX" never matches
        // "VmSize".
        if (!line.starts_with(key) || line.substr(key.size(), 1) != ":") continue;
        line.remove_prefix(key.size() + 1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        std::uint64_t kilobytes = 0;
        const auto [rest, error] =
            std::from_chars(line.data(), line.data() + line.size(), kilobytes);
        // Only the exact suffix " kB" is accepted, and anything else gives no value. For example,
        // "VmSize:\t  2048 kB" reads 2048 and returns 2097152.
        if (error != std::errc() || std::string_view(rest, line.data() + line.size()) != " kB") {
            return std::nullopt;
        }
        return kilobytes * 1024;
    }
    return std::nullopt;
}

MemoryRoom memory_room() {
    return {proc_kilobytes(read_whole_file("/proc/meminfo").value_or(""), "MemAvailable"),
            address_space_left()};
}

}  // namespace my
