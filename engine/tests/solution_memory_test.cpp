#include "engine/solution_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <numeric>
#include <optional>
#include <vector>

namespace engine {
namespace {

// A thread remembers the pool it took from last; a memory made at the address of one that
// ended must not be taken for it, or the thread would take from a pool that is gone (which
// the sanitizer build reports).
TEST(SolutionMemory, AMemoryMadeWhereAnEndedOneWasTakesFromPoolsOfItsOwn) {
    std::optional<SolutionMemory> memory;
    memory.emplace();
    const void* const first_address = &*memory;
    {
        std::pmr::vector<std::uint64_t> piece(1000, 7, &*memory);
        ASSERT_EQ(piece.back(), 7u);
    }
    memory.reset();
    memory.emplace();
    ASSERT_EQ(static_cast<const void*>(&*memory), first_address);
    std::pmr::vector<std::uint64_t> piece(1000, 0, &*memory);
    std::iota(piece.begin(), piece.end(), std::uint64_t{1});
    EXPECT_EQ(std::accumulate(piece.begin(), piece.end(), std::uint64_t{0}), 1000u * 1001u / 2);
}

}  // namespace
}  // namespace engine
