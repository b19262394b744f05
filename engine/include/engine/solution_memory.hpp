// The memory a solve makes its trees and fit data in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace engine {

// Memory shared by the threads that make a solve's trees and fit data, let go all at once
// when it ends: each thread takes from a pool of its own, in order, and nothing is freed
// piece by piece. A graph of a hundred thousand small components then pays for its trees
// what their numbers take, without a lock, a heap allocation or a free for each list; and
// since every piece comes from the one resource, map entries made on any thread can be
// linked into one map.
class SolutionMemory final : public std::pmr::memory_resource {
  public:
    SolutionMemory();
    SolutionMemory(const SolutionMemory&) = delete;
    SolutionMemory& operator=(const SolutionMemory&) = delete;
    ~SolutionMemory() override;

  private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // A piece given back stays taken until the whole memory is let go.
    void do_deallocate(void* piece, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

    std::pmr::memory_resource& pool_of_this_thread();

    // Tells this memory from one made later at the same address.
    const std::uint64_t id_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> pools_;
};

}  // namespace engine
