// Report text written in chunks on several threads and sent in order: a report of a million
// rows, or of a hundred thousand small components, reaches the sink in a few large texts,
// written while the ones before them are sent.
#pragma once

#include <cstddef>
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

// Sends chunks 0 .. count − 1 to `sink` in order, write(k, texts) writing chunk k into empty
// texts on as many threads as `entries` entries of work are worth, while the chunks before
// it are sent. Throws std::bad_alloc when memory ran out on any thread.
template <typename Write>
void send_chunks(std::size_t count, std::size_t entries, const Write& write, my::OutputSink& sink) {
    make_and_use_in_order<Texts>(
        count, kChunksInFlight, entries,
        [&write](std::size_t chunk, Texts& texts) {
            texts.clear();
            write(chunk, texts);
        },
        [&sink](std::size_t /*chunk*/, const Texts& texts) {
            sink.emit_texts(texts.text, texts.breaks);
        });
}

// Sends parts first .. end − 1 to `sink` in order, cut into chunks of whole parts of about
// `limit` lines, part k having size(k) lines (a part longer than that is a chunk of its own):
// write(from, to, texts) writes parts from .. to − 1 of a chunk, the chunks side by side, a
// line costing `entries_per_line` entries of work. Throws as send_chunks.
template <typename Size, typename Write>
void send_parts_in_chunks(std::size_t first, std::size_t end, std::size_t limit,
                          std::size_t entries_per_line, const Size& size, const Write& write,
                          my::OutputSink& sink) {
    std::vector<std::size_t> starts;
    std::size_t lines = 0;
    std::size_t in_chunk = 0;
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t part = size(k);
        if (k == first || in_chunk + part > limit) {
            starts.push_back(k);
            in_chunk = 0;
        }
        in_chunk += part;
        lines += part;
    }
    starts.push_back(end);
    const auto write_chunk = [&](std::size_t chunk, Texts& texts) {
        write(starts[chunk], starts[chunk + 1], texts);
    };
    send_chunks(starts.size() - 1, entries_per_line * lines, write_chunk, sink);
}

}  // namespace engine
