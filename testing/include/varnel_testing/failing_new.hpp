// The replacement operator new behind varnel_testing::FailingAllocations: include it in
// exactly one source file of a test program, which then allocates through it everywhere.
// Outside a FailingAllocations it allocates as the standard one does. Not in a build under
// AddressSanitizer, which has its own (the tests that need it are skipped there).
#pragma once

#include <cstdlib>
#include <new>

#include "varnel_testing/memory.hpp"

#if !VARNEL_TESTING_SANITIZED

// Kept out of line, so that the compiler does not pair the standard operator new that it
// knows with the free() of this delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (size >= varnel_testing::failing_from.load(std::memory_order_relaxed) &&
        !varnel_testing::allocations_spared) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif
