// How much more memory this process can take: the platform layer behind the table run's
// check that a run's graphs fit before they are built.
//
// Contract: memory_room() reads the system's estimate of the memory that new allocations can
// have without swapping ("MemAvailable" in /proc/meminfo) and the room that the process's
// address-space limit (RLIMIT_AS, `ulimit -v`) leaves above its present size ("VmSize" in
// /proc/self/status). The two differ in kind: memory reserved but not yet written counts
// against the limit only. Each is absent when it cannot be read, the limit also when there
// is none. They are the figures of the moment: other processes change them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace my {

struct MemoryRoom {
    std::optional<std::uint64_t> system;
    std::optional<std::uint64_t> address_space;
};

MemoryRoom memory_room();

// The bytes of the line "<key>: <number> kB" of a text in the form of /proc/meminfo and
// /proc/self/status; absent when the text has no such line.
std::optional<std::uint64_t> proc_kilobytes(std::string_view text, std::string_view key);

}  // namespace my
