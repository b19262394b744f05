#include "engine/report.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/potentials.hpp"
#include "my/numbers.hpp"
#include "parallel.hpp"
#include "parallel_sort.hpp"

namespace engine {

namespace {

// Texts gathered before they are sent, so that a report of many small components goes to
// the sink in a few large texts instead of several texts per component; a sink that keeps
// texts apart (a window's list) still receives each as it was (OutputSink::emit_texts).
class TextBatch {
  public:
    explicit TextBatch(my::OutputSink& sink) : sink_(sink) {}

    // One text, as emit would take it.
    void add(std::string_view text) {
        text_.append(text);
        end();
    }
    // Where a text is written in place, to be ended by end(), or a line with its line break,
    // to be ended by ended_line().
    std::string& text() { return text_; }
    void end() {
        breaks_.push_back(text_.size());
        text_.push_back('\n');
        if (text_.size() >= kBytesPerSend) send();
    }
    void ended_line() {
        breaks_.push_back(text_.size() - 1);
        if (text_.size() >= kBytesPerSend) send();
    }
    // Sends what is gathered: before anything goes to the sink past the batch, and at the end.
    void send() {
        if (!breaks_.empty()) sink_.emit_texts(text_, breaks_);
        text_.clear();
        breaks_.clear();
    }

  private:
    static constexpr std::size_t kBytesPerSend = std::size_t{1} << 18;
    my::OutputSink& sink_;
    std::string text_;
    std::vector<std::size_t> breaks_;
};

void emit_isolated(const Graph& graph, TextBatch& batch) {
    std::vector<bool> active(graph.nodes.size(), false);
    for (const std::size_t idx : graph.active) {
        if (idx < active.size()) active[idx] = true;
    }
    if (std::all_of(active.begin(), active.end(), [](bool a) { return a; })) return;

    batch.add("\n    List of izolated nodes:\n    " + std::string(28, '-'));
    batch.add("  " + my::pad_left("idx", 6) + " " + my::pad_left("node", 10) + " " +
              my::pad_left("status", 12));
    batch.add("  " + my::pad_left(std::string(4, '-'), 6) + " " + std::string(10, '-') + " " +
              std::string(12, '-'));
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i]) continue;
        std::string& text = batch.text();
        text.append("     ");
        const fmt::format_int index(i + 1);
        my::append_padded(text, std::string_view(index.data(), index.size()), 3);
        text.push_back(' ');
        my::append_padded(text, graph.nodes[i].name, 10);
        text.push_back(' ');
        my::append_padded(text, "izolated", 12);
        batch.end();
    }
}

// A node in a ranked order, with the key it is ranked by kept beside it, so that comparisons
// do not reach into the nodes themselves.
struct Ranked {
    double potential;
    const Node* node;
};

// The component's nodes ranked by potential, descending or ascending, into `ranked`, a buffer
// that serves one component after another. The key is the node's own potential, not the
// stretched one, and the sort is stable so equal potentials keep ascending node index.
void rank_nodes(const Graph& graph, const Component& component, bool descending,
                std::vector<Ranked>& ranked) {
    ranked.clear();
    for (const std::size_t i : component) {
        ranked.push_back({graph.nodes[i].potential, &graph.nodes[i]});
    }
    if (descending) {
        parallel_stable_sort(
            ranked, [](const Ranked& a, const Ranked& b) { return a.potential > b.potential; });
    } else {
        parallel_stable_sort(
            ranked, [](const Ranked& a, const Ranked& b) { return a.potential < b.potential; });
    }
}

// Appends a node's row of the ranking report, with its line break, to `text`.
void append_ranking_row(std::string& text, const Node& node, const PotentialStretch& stretch) {
    text.append("     ");
    const fmt::format_int index(node.idx + 1);
    my::append_padded(text, std::string_view(index.data(), index.size()), 2);
    text.push_back(' ');
    my::append_padded(text, node.name, 8);
    text.append("   ");
    append_four_decimals(text, stretch(node), 8);
    text.append("  ");
    append_four_decimals(text, node.weight, 8);
    text.push_back('\n');
}

// A row costs about what this many entries of a plain pass cost.
constexpr std::size_t kEntriesPerRow = 64;
// Rows are written a chunk at a time into a ring of texts, each text reused for every
// kChunksInFlight-th chunk and sent whole: a component may hold millions of rows, the ring
// keeps only some of them at once, and a row costs no text of its own.
constexpr std::size_t kRowsPerChunk = 8192;
constexpr std::size_t kChunksInFlight = 32;
constexpr std::size_t kRowsAhead = 8;

// A component's rows on their way to the sink, in chunks (node_at(k) is the node of row k):
// writers take the next chunk as they come free, while the caller's thread sends the chunks in
// order, so that sending overlaps writing. Which thread writes a chunk changes nothing in its
// text.
template <typename NodeAt>
class RowChunks {
  public:
    RowChunks(std::size_t rows, const NodeAt& node_at, const PotentialStretch& stretch)
        : rows_(rows),
          node_at_(node_at),
          stretch_(stretch),
          chunks_((rows + kRowsPerChunk - 1) / kRowsPerChunk),
          ring_(std::min(chunks_, kChunksInFlight)) {}

    // Writes chunks until none is left to take.
    void write_all() {
        for (std::size_t chunk = next_++; chunk < chunks_; chunk = next_++) write(chunk);
    }

    // Sends every chunk in order; a chunk no writer has taken yet, the caller writes itself,
    // so that the rows are sent whether or not other threads help. When memory runs out on
    // any thread, sending stops and every writer is let go: out_of_memory() then tells.
    void send_all(my::OutputSink& sink) {
        try {
            for (std::size_t chunk = 0; chunk < chunks_ && !out_of_memory_; ++chunk) {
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
                sink.emit_lines(slot.text);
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

    // Whether memory ran out while the rows were written or sent.
    bool out_of_memory() const { return out_of_memory_; }

  private:
    // A cache line each: writers append to texts side by side.
    struct alignas(64) Slot {
        std::string text;
        // How many chunks were written into the text, and how many sent from it.
        std::atomic<std::size_t> written{0};
        std::atomic<std::size_t> sent{0};
    };

    static void wait_until(const std::atomic<std::size_t>& count, std::size_t value) {
        for (std::size_t now = count.load(std::memory_order_acquire); now < value;
             now = count.load(std::memory_order_acquire)) {
            count.wait(now, std::memory_order_acquire);
        }
    }

    // Writes the chunk's rows into its text once the chunk before it in that text is sent
    // (nothing once memory ran out). A failed allocation must not leave a thread of
    // run_jobs: it is noted for the caller, and the chunk counts as written.
    void write(std::size_t chunk) {
        Slot& slot = ring_[chunk % ring_.size()];
        const std::size_t round = chunk / ring_.size();
        wait_until(slot.sent, round);
        if (!out_of_memory_) {
            try {
                slot.text.clear();
                const std::size_t end = std::min(rows_, (chunk + 1) * kRowsPerChunk);
                for (std::size_t k = chunk * kRowsPerChunk; k < end; ++k) {
                    // A ranked order visits the nodes out of place: the node some rows ahead
                    // is fetched while this one is written.
                    if (k + kRowsAhead < end) __builtin_prefetch(&node_at_(k + kRowsAhead));
                    append_ranking_row(slot.text, node_at_(k), stretch_);
                }
            } catch (const std::bad_alloc&) {
                out_of_memory_ = true;
            }
        }
        slot.written.store(round + 1, std::memory_order_release);
        slot.written.notify_all();
    }

    std::size_t rows_;
    const NodeAt& node_at_;
    const PotentialStretch& stretch_;
    std::size_t chunks_;
    std::vector<Slot> ring_;
    // The next chunk no one has taken yet.
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> out_of_memory_{false};
};

// Sends `rows` rows, the nodes node_at(0) to node_at(rows − 1), to `sink`. A component of
// one chunk goes into the batch: a graph of many small components sets up neither jobs nor a
// ring of texts per component.
template <typename NodeAt>
void emit_ranking_rows(std::size_t rows, const NodeAt& node_at, const PotentialStretch& stretch,
                       TextBatch& batch, my::OutputSink& sink) {
    if (rows <= kRowsPerChunk) {
        for (std::size_t k = 0; k < rows; ++k) {
            append_ranking_row(batch.text(), node_at(k), stretch);
            batch.ended_line();
        }
        return;
    }
    batch.send();
    RowChunks<NodeAt> chunks(rows, node_at, stretch);
    const auto threads = static_cast<std::size_t>(
        threads_for(kEntriesPerRow * rows, kEntriesPerThread, Sharing::independent));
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

// The two lines above every component's rows: the column heads and their rules.
const std::string& column_heads() {
    static const std::string heads = "    idx " + my::pad_left("node", 8) + "  " +
                                     my::pad_left("potential", 9) + " " +
                                     my::pad_left("weights", 9);
    return heads;
}
constexpr std::string_view kColumnRules = "    ---   ------  ---------   -------";

// The component's ranking, followed by its inconsistency angle when it has one (`angle`);
// `ranked` is a buffer that serves one component after another.
void emit_component(const Graph& graph, std::size_t number, const GraphCosmeticsArgs& options,
                    const PotentialStretch& stretch, const double* angle,
                    std::vector<Ranked>& ranked, TextBatch& batch, my::OutputSink& sink) {
    if (graph.components.size() > 1) {
        fmt::format_to(std::back_inserter(batch.text()),
                       "\n    Component {} (ranking)\n    {:-<33}", number + 1, "");
        batch.end();
    }
    batch.add(column_heads());
    batch.add(kColumnRules);
    const Component& component = graph.components[number];
    if (options.sort_output || options.reverse_sort_output) {
        rank_nodes(graph, component, options.sort_output, ranked);
        const auto node_at = [&](std::size_t k) -> const Node& { return *ranked[k].node; };
        emit_ranking_rows(ranked.size(), node_at, stretch, batch, sink);
    } else {
        // In node index order the rows come straight from the component.
        const auto node_at = [&](std::size_t k) -> const Node& {
            return graph.nodes[component[k]];
        };
        emit_ranking_rows(component.size(), node_at, stretch, batch, sink);
    }
    if (angle) {
        batch.text().append("    inc. ").append(my::plain_number(*angle)).append(" (deg)");
        batch.end();
    }
}

}  // namespace

void append_four_decimals(std::string& row, double x, std::size_t width) {
    my::append_rounded(row, x, 4, width);
}

tl::expected<void, std::string> display_results(const Graph& graph,
                                                const GraphCosmeticsArgs& options,
                                                my::OutputSink& sink) {
    const std::string rule = "  " + std::string(35, '-');
    sink.emit("\n" + rule + "\n  Project: " + graph.name + "\n" + rule);

    if (std::any_of(graph.nodes.begin(), graph.nodes.end(),
                    [](const Node& node) { return std::isnan(node.potential); })) {
        return tl::unexpected(std::string("Can't operate with NaN values of potential"));
    }

    TextBatch batch(sink);
    emit_isolated(graph, batch);

    const PotentialStretch stretch(graph, options);
    std::vector<Ranked> ranked;
    // The angles are kept by component number: one walk through them, beside the components.
    auto angle = graph.inc_angles.begin();
    for (std::size_t number = 0; number < graph.components.size(); ++number) {
        while (angle != graph.inc_angles.end() && angle->first < number) ++angle;
        if (graph.components[number].size() > 1) {
            const bool has_angle = angle != graph.inc_angles.end() && angle->first == number;
            emit_component(graph, number, options, stretch, has_angle ? &angle->second : nullptr,
                           ranked, batch, sink);
        }
    }
    batch.send();
    return {};
}

}  // namespace engine
