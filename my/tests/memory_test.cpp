/*
 * Tests proc_kilobytes, which finds the line of a key in /proc-style "Key: N kB" text and returns
 * N · 1024 bytes, or nullopt when the key, the number or the kB unit is missing. It also tests
 * memory_room, whose system field is read without limits and whose address_space field shows the
 * room left under a lowered address-space limit.
 */
#include "my/memory.hpp"

#include <gtest/gtest.h>

#include "varnel_testing/memory.hpp"

namespace my {
namespace {

TEST(ProcKilobytes, ReadsTheLineOfItsKey) {
    const std::string_view meminfo =
        "MemTotal:       24682132 kB\nMemFree:        17486600 kB\n"
        "MemAvailable:   19083348 kB\nBuffers:          123 kB\n";
    const std::string_view status = "Name:\tcat\nVmPeak:\t    6020 kB\nVmSize:\t    3892 kB\n";
    struct Case {
        std::string_view text;
        std::string_view key;
        std::optional<std::uint64_t> bytes;
    };
    // A final line without its newline still counts: "MemAvailable: 12 kB" gives 12 · 1024 = 12288
    // bytes, while "12 MB" is rejected.
    const Case cases[] = {
        {meminfo, "MemAvailable", 19083348ULL * 1024},
        {meminfo, "MemTotal", 24682132ULL * 1024},
        {status, "VmSize", 3892ULL * 1024},
        // A key is a whole name, not the start of another.
        {meminfo, "Mem", std::nullopt},
        {status, "VmRSS", std::nullopt},
        {"MemAvailable: many kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 12 MB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 12 kB", "MemAvailable", 12 * 1024},
        {"", "MemAvailable", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(proc_kilobytes(c.text, c.key), c.bytes) << c.text;
}

TEST(MemoryRoom, TheAddressSpaceLimitLeavesItsRoom) {
    // Under a sanitizer the process has already reserved far more address space than the limit
    // allows, so the room could not be measured.
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer reserves terabytes";
    EXPECT_TRUE(memory_room().system.has_value());
    // 64 << 20 is 67108864 bytes, 64 MiB.
    constexpr std::uint64_t kRoom = 64 << 20;
    std::optional<std::uint64_t> room;
    {
        // The limit lasts only for this block, so the assertions below run with the process's
        // earlier limit restored.
        const varnel_testing::AddressSpaceLimit limit(kRoom);
        room = memory_room().address_space;
    }
    ASSERT_TRUE(room.has_value());
    // What the test itself allocates on the way takes a little of the room.
    EXPECT_LE(*room, kRoom);
    // The room must fall within 4 MiB below the limit: at least 62914561 bytes.
    EXPECT_GT(*room, kRoom - (4 << 20));
}

}  // namespace
}  // namespace my
