// Report text written in chunks on several threads and sent in order: a report of a million
// rows, or of a hundred thousand small components, reaches the sink in a few large texts,
// written while the ones before them are sent.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "my/output.hpp"
#include "parallel.hpp"

namespace engine {

// Texts as a sink takes several at once (OutputSink::emit_texts): one after another, each
// followed by a line break, with the positions of those breaks, so that a sink that keeps
// texts apart (a window's list) still receives each as it was.
struct Texts {
    // Texts written on the thread that sends may go to the sink as they grow: once they pass
    // this many bytes, at the end of a text.
    static constexpr std::size_t kSpillBytes = std::size_t{1} << 20;

    std::string text;
    std::vector<std::size_t> breaks;
    // Where the texts go once they pass kSpillBytes; none for texts that must be held until
    // the ones before them are sent.
    my::OutputSink* spill = nullptr;

    // One text, as emit would take it.
    void add(std::string_view more) {
        text.append(more);
        break_line();
    }
    // Ends the text written into `text` since the last one by adding its line break.
    void break_line() {
        breaks.push_back(text.size());
        text.push_back('\n');
        spill_when_full();
    }
    // Ends the text written into `text` since the last one at the line break it was written
    // with, its last character.
    void note_break() {
        breaks.push_back(text.size() - 1);
        spill_when_full();
    }
    void clear() {
        text.clear();
        breaks.clear();
    }
    // Sends the texts and clears them.
    void send(my::OutputSink& sink) {
        if (!breaks.empty()) sink.emit_texts(text, breaks);
        clear();
    }

  private:
    void spill_when_full() {
        if (spill != nullptr && text.size() >= kSpillBytes) send(*spill);
    }
};

// Chunks are written into a ring of texts, each reused for every kChunksInFlight-th chunk and
// sent whole: the ring keeps only some chunks at once, and a row costs no text of its own.
inline constexpr std::size_t kChunksInFlight = 32;

// Chunks 0 .. count − 1 on their way to the sink, write(k, texts) writing chunk k: writers
// take the next chunk as they come free, while the caller's thread sends the chunks in order,
// so that sending overlaps writing. Which thread writes a chunk changes nothing in its text.
template <typename Write>
class TextChunks {
  public:
    TextChunks(std::size_t count, const Write& write)
        : count_(count), write_(write), ring_(std::min(count, kChunksInFlight)) {}

    // Writes chunks until none is left to take.
    void write_all() {
        for (std::size_t chunk = next_++; chunk < count_; chunk = next_++) write(chunk);
    }

    // Sends every chunk in order; a chunk no writer has taken yet, the caller writes itself,
    // so that the chunks are sent whether or not other threads help. When memory runs out on
    // any thread, sending stops and every writer is let go: out_of_memory() then tells.
    void send_all(my::OutputSink& sink) {
        try {
            for (std::size_t chunk = 0; chunk < count_ && !out_of_memory_; ++chunk) {
                // Every chunk before this one is sent, so a chunk up to this one never waits
                // for its text.
                for (std::size_t taken = next_.load(); taken <= chunk;) {
                    if (next_.compare_exchange_weak(taken, taken + 1)) {
                        write(taken);
                        taken = next_.load();
                    }
                }
                Slot& slot = ring_[chunk % ring_.size()];
                const std::size_t round = chunk / ring_.size();
                wait_until(slot.written, round + 1);
                if (out_of_memory_) break;
                sink.emit_texts(slot.texts.text, slot.texts.breaks);
                slot.sent.store(round + 1, std::memory_order_release);
                slot.sent.notify_all();
            }
        } catch (const std::bad_alloc&) {
            out_of_memory_ = true;
        }
        if (!out_of_memory_) return;
        for (Slot& slot : ring_) {
            slot.sent.store(std::numeric_limits<std::size_t>::max(), std::memory_order_release);
            slot.sent.notify_all();
        }
    }

    // Whether memory ran out while the chunks were written or sent.
    bool out_of_memory() const { return out_of_memory_; }

  private:
    // A cache line each: writers append to texts side by side.
    struct alignas(64) Slot {
        Texts texts;
        // How many chunks were written into the texts, and how many sent from them.
        std::atomic<std::size_t> written{0};
        std::atomic<std::size_t> sent{0};
    };

    static void wait_until(const std::atomic<std::size_t>& count, std::size_t value) {
        for (std::size_t now = count.load(std::memory_order_acquire); now < value;
             now = count.load(std::memory_order_acquire)) {
            count.wait(now, std::memory_order_acquire);
        }
    }

    // Writes the chunk into its slot once the chunk before it in that slot is sent (nothing
    // once memory ran out). A failed allocation must not leave a thread of run_jobs: it is
    // noted for the caller, and the chunk counts as written.
    void write(std::size_t chunk) {
        Slot& slot = ring_[chunk % ring_.size()];
        const std::size_t round = chunk / ring_.size();
        wait_until(slot.sent, round);
        if (!out_of_memory_) {
            try {
                slot.texts.clear();
                write_(chunk, slot.texts);
            } catch (const std::bad_alloc&) {
                out_of_memory_ = true;
            }
        }
        slot.written.store(round + 1, std::memory_order_release);
        slot.written.notify_all();
    }

    std::size_t count_;
    const Write& write_;
    std::vector<Slot> ring_;
    // The next chunk no one has taken yet.
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> out_of_memory_{false};
};

// Parts first .. end − 1, part k of size(k) lines, cut into chunks of whole parts of about
// `limit` lines (a part longer than that is a chunk of its own): where each chunk starts, then
// `end`, and the lines of all the parts.
struct PartChunks {
    std::vector<std::size_t> starts;
    std::size_t lines = 0;
};

template <typename Size>
PartChunks cut_into_chunks(std::size_t first, std::size_t end, std::size_t limit,
                           const Size& size) {
    PartChunks chunks;
    std::size_t in_chunk = 0;
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t lines = size(k);
        if (k == first || in_chunk + lines > limit) {
            chunks.starts.push_back(k);
            in_chunk = 0;
        }
        in_chunk += lines;
        chunks.lines += lines;
    }
    chunks.starts.push_back(end);
    return chunks;
}

// Sends chunks 0 .. count − 1 to `sink` in order, written by write(k, texts) on as many
// threads as `entries` entries of work are worth. Throws std::bad_alloc when memory ran out
// on any thread.
template <typename Write>
void send_chunks(std::size_t count, std::size_t entries, const Write& write, my::OutputSink& sink) {
    if (count == 0) return;
    TextChunks<Write> chunks(count, write);
    const auto threads =
        static_cast<std::size_t>(threads_for(entries, kEntriesPerThread, Sharing::independent));
    if (threads == 1) {
        chunks.send_all(sink);
    } else {
        run_jobs(threads, [&](std::size_t job) {
            if (job == 0) {
                chunks.send_all(sink);
            } else {
                chunks.write_all();
            }
        });
    }
    if (chunks.out_of_memory()) throw std::bad_alloc();
}

}  // namespace engine
