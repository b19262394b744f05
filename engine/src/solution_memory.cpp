#include "engine/solution_memory.hpp"

#include <atomic>

namespace engine {

namespace {

std::atomic<std::uint64_t> next_id{1};

// The pool this thread last took from, and the memory it belongs to.
struct ThreadPool {
    std::uint64_t owner = 0;
    std::pmr::memory_resource* pool = nullptr;
};

thread_local ThreadPool this_thread_pool;

}  // namespace

SolutionMemory::SolutionMemory() : id_(next_id.fetch_add(1, std::memory_order_relaxed)) {}

SolutionMemory::~SolutionMemory() = default;

void* SolutionMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    return pool_of_this_thread().allocate(bytes, alignment);
}

void SolutionMemory::do_deallocate(void* /*piece*/, std::size_t /*bytes*/,
                                   std::size_t /*alignment*/) {}

bool SolutionMemory::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
    return this == &other;
}

// A thread's first piece of this memory makes its pool; the lock is taken only then. A
// thread that took from another memory since gets a new pool: pools are cheap, and a thread
// never finds one that may be gone.
std::pmr::memory_resource& SolutionMemory::pool_of_this_thread() {
    if (this_thread_pool.owner != id_) {
        const std::lock_guard lock(mutex_);
        auto& pool = pools_.emplace_back(std::make_unique<std::pmr::monotonic_buffer_resource>());
        this_thread_pool = ThreadPool{id_, pool.get()};
    }
    return *this_thread_pool.pool;
}

}  // namespace engine
