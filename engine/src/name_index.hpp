// The flow reader's name lookup: node names to node indices, for lists of millions of names.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "comma_list.hpp"
#include "parallel.hpp"
#include "unfilled_vector.hpp"

namespace engine {

// What NameIndex gives for a name that no node carries.
inline constexpr std::size_t kUnknownNode = std::numeric_limits<std::size_t>::max();

// A name as the index compares it: its first 16 bytes in two words (zero beyond the name), its
// length and a hash of all of it. Two names of at most 16 bytes are equal when their words
// and lengths are; longer ones are compared byte by byte as well.
struct NameKey {
    std::uint64_t words[2];
    std::uint64_t hash;
    const char* data;
    std::size_t size;

    std::string_view name() const { return {data, size}; }
};

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The bytes of a word as it lies in memory, those from the `size`-th on (size < 8) zero.
inline std::uint64_t first_bytes(std::uint64_t word, std::size_t size) {
    const unsigned bits = static_cast<unsigned>(8 * size);
    if constexpr (std::endian::native == std::endian::little) {
        return word & ((std::uint64_t{1} << bits) - 1);
    } else {
        return word & ~(~std::uint64_t{0} >> bits);
    }
}

// The high bit of every byte of `word` that is a comma: exact for each byte, as no sum
// carries from one byte into the next.
inline std::uint64_t commas_in(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ 0x2C2C2C2C2C2C2C2CULL;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The position in memory order of the first byte marked in a non-zero `marks`.
inline std::size_t first_marked(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
}

// The key of the name of `size` bytes at `data`, whose first 16 bytes (zero beyond the name)
// are `word0` and `word1`.
inline NameKey key_of(std::uint64_t word0, std::uint64_t word1, const char* data,
                      std::size_t size) {
    std::uint64_t rest = size;
    if (size > 16) rest ^= std::hash<std::string_view>{}(std::string_view(data + 16, size - 16));
    // Each word spread by a multiplication, then the high bits folded into the low ones that
    // pick a slot.
    std::uint64_t h =
        word0 * 0x9E3779B97F4A7C15ULL + std::rotl(word1 * 0xC2B2AE3D27D4EB4FULL, 31) + rest;
    h = (h ^ (h >> 32)) * 0xD6E8FEB86659FD93ULL;
    return NameKey{{word0, word1}, h ^ (h >> 32), data, size};
}

// The key of `name`, which stays where it is while the key is used.
inline NameKey name_key(std::string_view name) {
    char bytes[16] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 16));
    return key_of(load_word(bytes), load_word(bytes + 8), name.data(), name.size());
}

// name_key(next_piece(p, end)), moving `p` as next_piece does, found with two loads of the list
// where 16 bytes of it are left: most names are short, and copying one byte by byte into a buffer
// of its own would cost more than its lookup.
[[gnu::always_inline]] inline NameKey read_key(const char*& p, const char* end) {
    if (end - p < 16) return name_key(next_piece(p, end));
    const char* start = p;
    std::uint64_t word0 = load_word(p);
    std::uint64_t word1 = load_word(p + 8);
    std::size_t size = 0;
    if (const std::uint64_t marks = commas_in(word0)) {
        size = first_marked(marks);
        word0 = first_bytes(word0, size);
        word1 = 0;
    } else if (const std::uint64_t marks1 = commas_in(word1)) {
        size = 8 + first_marked(marks1);
        word1 = first_bytes(word1, size - 8);
    } else {
        const void* comma = std::memchr(p + 16, ',', static_cast<std::size_t>(end - p - 16));
        size = comma ? static_cast<std::size_t>(static_cast<const char*>(comma) - p)
                     : static_cast<std::size_t>(end - p);
    }
    p += size;
    if (p != end) ++p;
    return key_of(word0, word1, start, size);
}

// Asks the system to back [data, data + size) with huge pages where it can. Every lookup in a
// large table lands on a page of its own: with pages of 4 KiB nearly each one misses the
// address cache, and the walk of the page tables (two of them in a virtual machine) costs more
// than the lookup; pages of 2 MiB keep a table of tens of megabytes in that cache.
inline void advise_huge_pages(void* data, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
    // Advice only: where it is not taken, the table works the same on small pages.
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Node name → index of its last occurrence in the node list. Open addressing with linear
// probing; a slot holds the key's words, so names of up to 16 bytes are compared without a
// second trip to memory. Built in parallel: the table is cut into parts, each filled by one
// job with the names whose home slot it holds, in node order; a name whose probe would run
// past the end of its part is placed afterwards, in node order, by plain linear probing
// (the slots it passes are all taken, so lookups find it the plain way).
class NameIndex {
  public:
    NameIndex() = default;

    // `keys` are the node list's names in order; their texts must stay in place while the index
    // is used.
    explicit NameIndex(UnfilledVector<NameKey> keys) : keys_(std::move(keys)) {
        std::size_t capacity = 16;
        while (capacity < 2 * keys_.size()) capacity *= 2;
        slots_.resize(capacity);
        advise_huge_pages(slots_.data(), capacity * sizeof(Slot));
        mask_ = capacity - 1;
        // A fixed number of parts, so the layout does not depend on the thread count.
        const std::size_t parts = capacity >= kPartSize * kParts ? kParts : 1;
        const std::size_t part_size = capacity / parts;
        const std::size_t jobs = std::min(parts, jobs_for(keys_.size() * sizeof(NameKey)));
        // Each job fills the slots of a range of parts. Everything is allocated before the jobs
        // start, so that no job can fail for want of memory.
        Groups groups = group_by_job(jobs, parts, part_size);
        UnfilledVector<std::uint32_t>& grouped = groups.nodes;
        const std::vector<std::size_t>& group_starts = groups.starts;
        // A job's spilled nodes go where its group started: it has read those entries already.
        std::vector<std::size_t> spilled(jobs);
        run_jobs(jobs, [&](std::size_t job) {
            const std::size_t begin = part_size * (parts * job / jobs);
            const std::size_t end = part_size * (parts * (job + 1) / jobs);
            std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(begin),
                      slots_.begin() + static_cast<std::ptrdiff_t>(end), Slot{{}, 0, kEmpty, 0});
            const std::size_t first = group_starts[job];
            const std::size_t last = group_starts[job + 1];
            for (std::size_t k = first; k < last; ++k) {
                if (k + kAhead < last) prefetch(keys_[grouped[k + kAhead]]);
                const std::uint32_t node = grouped[k];
                const NameKey& key = keys_[node];
                const std::size_t part_end = (key.hash & mask_ & ~(part_size - 1)) + part_size;
                std::size_t i = key.hash & mask_;
                while (i < part_end && slots_[i].node != kEmpty && !holds(slots_[i], key)) ++i;
                if (i == part_end) {
                    grouped[first + spilled[job]++] = node;
                } else {
                    place(slots_[i], node);
                }
            }
        });
        std::vector<std::uint32_t> late;
        for (std::size_t job = 0; job < jobs; ++job) {
            const auto first = grouped.begin() + static_cast<std::ptrdiff_t>(group_starts[job]);
            late.insert(late.end(), first, first + static_cast<std::ptrdiff_t>(spilled[job]));
        }
        std::sort(late.begin(), late.end());
        for (const std::uint32_t node : late) place(slots_[position(keys_[node])], node);
    }

    // The index of the node named by `key`, or kUnknownNode.
    std::size_t find(const NameKey& key) const {
        const std::uint32_t node = slots_[position(key)].node;
        return node == kEmpty ? kUnknownNode : node;
    }

    // Asks for the slot where the search for `key` starts, so that the lookups of a list can
    // overlap their waits for memory.
    void prefetch(const NameKey& key) const { __builtin_prefetch(&slots_[key.hash & mask_]); }

    // How far ahead of its lookups a list is read and prefetched.
    static constexpr std::size_t kAhead = 8;

    const UnfilledVector<NameKey>& keys() const { return keys_; }

  private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t kParts = 64;
    static constexpr std::size_t kPartSize = 1024;

    // The nodes grouped by the job whose range of parts holds their home slot, in node order
    // within each group, and where each group starts (the end last): counted, then placed, by
    // jobs over ranges of nodes.
    struct Groups {
        UnfilledVector<std::uint32_t> nodes;
        std::vector<std::size_t> starts;
    };
    Groups group_by_job(std::size_t jobs, std::size_t parts, std::size_t part_size) const {
        std::vector<std::size_t> job_of_part(parts);
        for (std::size_t job = 0; job < jobs; ++job) {
            for (std::size_t part = parts * job / jobs; part < parts * (job + 1) / jobs; ++part) {
                job_of_part[part] = job;
            }
        }
        const std::size_t count = keys_.size();
        UnfilledVector<std::uint32_t> homes(count);
        // counts[source * jobs + target]: nodes of source's range that target places.
        std::vector<std::size_t> counts(jobs * jobs);
        run_jobs(jobs, [&](std::size_t source) {
            for (std::size_t i = count * source / jobs; i < count * (source + 1) / jobs; ++i) {
                homes[i] = static_cast<std::uint32_t>(keys_[i].hash & mask_);
                ++counts[source * jobs + job_of_part[homes[i] / part_size]];
            }
        });
        std::vector<std::size_t> firsts(jobs * jobs + 1);
        Groups groups{UnfilledVector<std::uint32_t>(count), std::vector<std::size_t>(jobs + 1)};
        std::size_t placed = 0;
        for (std::size_t target = 0; target < jobs; ++target) {
            groups.starts[target] = placed;
            for (std::size_t source = 0; source < jobs; ++source) {
                firsts[source * jobs + target] = placed;
                placed += counts[source * jobs + target];
            }
        }
        groups.starts[jobs] = placed;
        run_jobs(jobs, [&](std::size_t source) {
            std::size_t* next = firsts.data() + source * jobs;
            for (std::size_t i = count * source / jobs; i < count * (source + 1) / jobs; ++i) {
                groups.nodes[next[job_of_part[homes[i] / part_size]]++] =
                    static_cast<std::uint32_t>(i);
            }
        });
        return groups;
    }

    // No member initialisers: the table is written whole by the jobs that build it.
    struct alignas(32) Slot {
        std::uint64_t words[2];
        std::uint64_t hash;
        // A node list of 2^32 names would need hundreds of gigabytes: 32 bits are enough.
        std::uint32_t node;
        // The name's length, or 17 for every longer one (compared byte by byte).
        std::uint32_t size;
    };

    static std::uint32_t short_size(std::size_t size) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(size, 17));
    }

    void place(Slot& slot, std::uint32_t node) const {
        const NameKey& key = keys_[node];
        slot = Slot{{key.words[0], key.words[1]}, key.hash, node, short_size(key.size)};
    }

    bool holds(const Slot& slot, const NameKey& key) const {
        return slot.hash == key.hash && slot.words[0] == key.words[0] &&
               slot.words[1] == key.words[1] && slot.size == short_size(key.size) &&
               (key.size <= 16 || keys_[slot.node].name() == key.name());
    }

    // The slot holding `key`, or the empty slot where it belongs.
    std::size_t position(const NameKey& key) const {
        for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.node == kEmpty || holds(slot, key)) return i;
        }
    }

    UnfilledVector<NameKey> keys_;
    UnfilledVector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace engine
