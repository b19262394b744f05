#include "engine/flow_reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "my/files.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace engine {

namespace {

using Error = tl::unexpected<std::string>;

constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

bool is_stripped(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// `value` without blanks, carriage returns and line feeds: a view of `value` itself when it
// holds none (the usual case), else of `buffer`.
std::string_view stripped(std::string_view value, std::string& buffer) {
    std::size_t i = 0;
    while (i < value.size() && !is_stripped(value[i])) ++i;
    if (i == value.size()) return value;
    buffer.resize(value.size());
    char* out = buffer.data();
    for (const char c : value) {
        *out = c;
        out += !is_stripped(c);
    }
    buffer.resize(static_cast<std::size_t>(out - buffer.data()));
    return buffer;
}

// Calls `visit(piece)` for every piece of `text` cut at ","; empty pieces included. Stops at
// the first piece for which `visit` returns false.
template <typename Visit>
void for_each_piece(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(',', start);
        if (!visit(text.substr(start, end == std::string_view::npos ? text.npos : end - start)) ||
            end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

std::string_view piece_at(std::string_view text, std::size_t position) {
    std::string_view found;
    std::size_t k = 0;
    for_each_piece(text, [&](std::string_view piece) {
        found = piece;
        return k++ < position;
    });
    return found;
}

std::size_t count_pieces(std::string_view text) {
    std::size_t count = 1;
    for (const char c : text) count += c == ',';
    return count;
}

// Runs the jobs work(0) ... work(jobs - 1), each on a thread of its own but the first, which
// runs on the caller's; a job whose thread cannot be started runs on the caller's thread.
template <typename Work>
void run_jobs(std::size_t jobs, Work&& work) {
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    std::vector<std::size_t> inline_jobs;
    for (std::size_t job = 1; job < jobs; ++job) {
        try {
            workers.emplace_back([&work, job] { work(job); });
        } catch (const std::system_error&) {
            inline_jobs.push_back(job);
        }
    }
    work(0);
    for (const std::size_t job : inline_jobs) work(job);
    for (std::thread& worker : workers) worker.join();
}

// How many threads a job of `bytes` bytes is worth: long lists are shared out, short ones are
// not worth a thread.
std::size_t jobs_for(std::size_t bytes) {
    constexpr std::size_t kBytesPerJob = std::size_t{1} << 20;
    const std::size_t wanted = 1 + bytes / kBytesPerJob;
    if (wanted == 1) return 1;
    // Asking for the core count reads a system file: once is enough.
    static const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return std::min(cores, wanted);
}

// Cuts a comma-separated list into runs of whole pieces, one per job, and calls
// work(run, position of its first piece in the list) for each, in parallel, after
// prepare(number of pieces in the list).
template <typename Prepare, typename Work>
void for_each_run(std::string_view list, Prepare&& prepare, Work&& work) {
    const std::size_t jobs = jobs_for(list.size());
    std::vector<std::string_view> runs;
    std::size_t start = 0;
    for (std::size_t job = 1; job < jobs; ++job) {
        const std::size_t comma = list.find(',', std::max(start, job * list.size() / jobs));
        if (comma == std::string_view::npos) break;
        runs.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    runs.push_back(list.substr(start));
    std::vector<std::size_t> firsts(runs.size());
    std::size_t count = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        firsts[r] = count;
        count += count_pieces(runs[r]);
    }
    prepare(count);
    run_jobs(runs.size(), [&](std::size_t r) { work(runs[r], firsts[r]); });
}

// Calls `visit(statement)` for every non-empty statement of a section's content (one per
// line), trimmed; returns the first error `visit` returns.
template <typename Visit>
std::optional<std::string> for_each_statement(std::string_view content, Visit&& visit) {
    std::size_t start = 0;
    while (start <= content.size()) {
        const std::size_t end = content.find('\n', start);
        const std::string_view statement = my::trim(
            content.substr(start, end == std::string_view::npos ? content.npos : end - start));
        if (!statement.empty()) {
            if (auto error = visit(statement)) return error;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// Node name → index of its last occurrence in the node list. Open addressing with linear
// probing; a slot keeps up to 16 bytes of its name, so short names are compared without a
// second trip to memory. Lookups of a list are prefetched a few names ahead: on a large graph
// nearly every lookup misses the cache, and overlapping the misses is most of the speed.
class NameIndex {
  public:
    // `nodes` must stay in place while the index is used.
    void rebuild(const std::vector<Node>& nodes) {
        nodes_ = &nodes;
        std::size_t capacity = 16;
        while (capacity < 2 * nodes.size()) capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        std::vector<std::size_t> hashes(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) hashes[i] = hash_of(nodes[i].name);
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i + kAhead < nodes.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask_]);
            const std::string_view name = nodes[i].name;
            Slot& slot = slots_[position(name, hashes[i])];
            slot.hash = hashes[i];
            slot.node = static_cast<std::uint32_t>(i);
            slot.length = static_cast<std::uint32_t>(name.size());
            name.copy(slot.prefix, sizeof slot.prefix);
        }
    }

    // Calls `found(node index or kUnknown)` for every name of the comma-separated `list`.
    template <typename Found>
    void find_all(std::string_view list, Found&& found) const {
        if (slots_.empty()) {
            for_each_piece(list, [&](std::string_view) {
                found(kUnknown);
                return true;
            });
            return;
        }
        struct Pending {
            std::string_view name;
            std::size_t hash;
        };
        constexpr std::size_t kAhead = 16;
        std::array<Pending, kAhead> pending;
        std::size_t next = 0;
        std::size_t queued = 0;
        for_each_piece(list, [&](std::string_view name) {
            const std::size_t hash = hash_of(name);
            __builtin_prefetch(&slots_[hash & mask_]);
            if (queued == kAhead) {
                const Pending& oldest = pending[next];
                found(node_at(position(oldest.name, oldest.hash)));
            } else {
                ++queued;
            }
            pending[next] = Pending{name, hash};
            next = (next + 1) % kAhead;
            return true;
        });
        for (std::size_t k = kAhead - queued; k < kAhead; ++k) {
            const Pending& oldest = pending[(next + k) % kAhead];
            found(node_at(position(oldest.name, oldest.hash)));
        }
    }

  private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    struct alignas(32) Slot {
        std::size_t hash = 0;
        // A node list of 2^32 names would need hundreds of gigabytes: 32 bits are enough.
        std::uint32_t node = kEmpty;
        std::uint32_t length = 0;
        char prefix[16] = {};
    };

    static std::size_t hash_of(std::string_view name) {
        return std::hash<std::string_view>{}(name);
    }

    std::size_t node_at(std::size_t position) const {
        const std::uint32_t node = slots_[position].node;
        return node == kEmpty ? kUnknown : node;
    }

    bool holds(const Slot& slot, std::string_view name, std::size_t hash) const {
        if (slot.hash != hash || slot.length != name.size()) return false;
        if (name.size() <= sizeof slot.prefix)
            return name == std::string_view(slot.prefix, name.size());
        return (*nodes_)[slot.node].name == name;
    }

    // The slot holding `name`, or the empty slot where it belongs.
    std::size_t position(std::string_view name, std::size_t hash) const {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.node == kEmpty || holds(slot, name, hash)) return i;
        }
    }

    const std::vector<Node>* nodes_ = nullptr;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

std::optional<std::string> read_project(std::string_view content, Graph& graph) {
    return for_each_statement(
        content, [&](std::string_view statement) -> std::optional<std::string> {
            auto kv = parse_kv(statement);
            if (!kv) return kv.error();
            const auto [key, value] = *kv;
            if (key != "project_name") {
                return fmt::format("Unknown key '{}' in [project]. Expected: project_name.", key);
            }
            graph.name = std::string(my::trim(my::remove_chars(value, "\r\n")));
            return std::nullopt;
        });
}

std::optional<std::string> read_nodes(std::string_view content, Graph& graph, NameIndex& index) {
    std::string buffer;
    return for_each_statement(
        content, [&](std::string_view statement) -> std::optional<std::string> {
            auto kv = parse_kv(statement);
            if (!kv) return kv.error();
            const auto [key, value] = *kv;
            if (key != "nodes_names") {
                return fmt::format("Unknown key '{}' in [nodes]. Expected: nodes_names.", key);
            }
            const std::string_view names = stripped(value, buffer);
            graph.nodes.clear();
            for_each_run(
                names, [&](std::size_t count) { graph.nodes.resize(count); },
                [&](std::string_view run, std::size_t first) {
                    Node* node = graph.nodes.data() + first;
                    for_each_piece(run, [&](std::string_view name) {
                        node->name.assign(name);
                        node->idx = static_cast<std::size_t>(node - graph.nodes.data());
                        ++node;
                        return true;
                    });
                });
            index.rebuild(graph.nodes);
            return std::nullopt;
        });
}

// One list of node names of an arc section, resolved to node indices as it is read; the
// text is kept to name an unknown node in the message.
struct NameList {
    std::string buffer;
    std::string_view text;
    std::vector<std::size_t> nodes;

    void assign(std::string_view value, const NameIndex& index) {
        text = stripped(value, buffer);
        for_each_run(
            text, [&](std::size_t count) { nodes.assign(count, kUnknown); },
            [&](std::string_view run, std::size_t first) {
                std::size_t* out = nodes.data() + first;
                index.find_all(run, [&out](std::size_t node) { *out++ = node; });
            });
    }
};

// The position of the first arc in [begin, end) that cannot be built, or `end`.
std::size_t first_faulty(const NameList& heads, const NameList& tails, std::size_t begin,
                         std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t head = heads.nodes[i];
        const std::size_t tail = tails.nodes[i];
        if (head == kUnknown || tail == kUnknown || head == tail) return i;
    }
    return end;
}

// The arcs of one section, checked: known, different head and tail nodes.
struct ArcRows {
    std::vector<std::size_t> heads;
    std::vector<std::size_t> tails;
    std::vector<double> flows;
};

tl::expected<ArcRows, std::string> read_arc_section(const std::string& section,
                                                    std::string_view content,
                                                    const NameIndex& index) {
    NameList heads;
    NameList tails;
    std::vector<double> flows;
    std::string buffer;
    auto error =
        for_each_statement(content, [&](std::string_view statement) -> std::optional<std::string> {
            auto kv = parse_kv(statement);
            if (!kv) return kv.error();
            const auto [key, value] = *kv;
            if (key == "heads") {
                heads.assign(value, index);
            } else if (key == "tails") {
                tails.assign(value, index);
            } else if (key == "fvalues") {
                const std::string_view text = stripped(value, buffer);
                std::atomic<bool> valid = true;
                for_each_run(
                    text, [&](std::size_t count) { flows.assign(count, 0.0); },
                    [&](std::string_view run, std::size_t first) {
                        double* out = flows.data() + first;
                        for_each_piece(run, [&](std::string_view piece) {
                            const auto flow = my::parse_real(piece);
                            if (!flow) valid = false;
                            *out++ = flow.value_or(0.0);
                            return flow.has_value();
                        });
                    });
                if (!valid) return fmt::format("Failed parsing fvalues in [{}]", section);
            } else {
                return fmt::format("Unknown key '{}' in section [{}]", key, section);
            }
            return std::nullopt;
        });
    if (error) return Error(std::move(*error));

    const std::size_t count = flows.size();
    if (heads.nodes.size() != count || tails.nodes.size() != count) {
        return Error(fmt::format("heads/tails/fvalues length mismatch in [{}]", section));
    }
    // Find the first faulty arc in parallel slices; the checks run in the order of the arcs, so
    // the message is the one a plain loop would give.
    const std::size_t jobs = jobs_for(count * sizeof(Arc));
    std::vector<std::size_t> faulty(jobs);
    run_jobs(jobs, [&](std::size_t job) {
        faulty[job] = first_faulty(heads, tails, count * job / jobs, count * (job + 1) / jobs);
    });
    for (std::size_t job = 0; job < jobs; ++job) {
        const std::size_t i = faulty[job];
        if (i == count * (job + 1) / jobs) continue;
        const std::string_view head = piece_at(heads.text, i);
        const std::string_view tail = piece_at(tails.text, i);
        if (heads.nodes[i] == kUnknown) {
            return Error(fmt::format("Unknown node '{}' in heads of [{}]. Check [nodes] section.",
                                     head, section));
        }
        if (tails.nodes[i] == kUnknown) {
            return Error(fmt::format("Unknown node '{}' in tails of [{}]. Check [nodes] section.",
                                     tail, section));
        }
        return Error(fmt::format(
            "  [INPUT ERROR] Loops are not allowed: {} = {} (head = tail): ", head, tail));
    }

    return ArcRows{std::move(heads.nodes), std::move(tails.nodes), std::move(flows)};
}

std::optional<std::string> read_options(std::string_view content, GraphCosmetics& cosmetics) {
    std::string buffer;
    return for_each_statement(
        content, [&](std::string_view statement) -> std::optional<std::string> {
            auto kv = parse_kv(statement);
            if (!kv) return kv.error();
            const auto key = kv->first;
            const std::string_view value = stripped(kv->second, buffer);
            if (key == "base") {
                const auto base = my::parse_real(value);
                if (!base) return std::string("Invalid base");
                cosmetics.base = *base;
            } else if (key == "arcs_norm") {
                const auto norm = my::parse_real(value);
                if (!norm) return std::string("Invalid arcs_norm");
                cosmetics.arcs_norm = *norm;
            } else if (key == "xrange") {
                const auto range = parse_pair(value);
                if (!range) return std::string("Invalid xrange");
                cosmetics.xrange = *range;
            } else if (key == "aggregation") {
                const auto aggregation = my::parse_aggregation(value);
                if (!aggregation) return std::string("Invalid aggregation");
                cosmetics.aggregation = *aggregation;
            } else if (key == "log_input") {
                if (value != "true" && value != "false") return std::string("Invalid log_input");
                cosmetics.log_input = value == "true";
            } else {
                return fmt::format(
                    "Unknown key '{}' in [option].\n  Valid keys: aggregation, arcs_norm, xrange, "
                    "base, log_input.",
                    key);
            }
            return std::nullopt;
        });
}

bool is_arc_section(std::string_view name) {
    return name == "arcs" || name.substr(0, 5) == "arcs-";
}

tl::expected<FlowFile, std::string> read_sections(const my::Sections& sections) {
    static const std::string kMissingNodes = "[nodes] section is required but missing.";
    if (sections.empty()) return Error(kMissingNodes);

    FlowFile file;
    Graph& graph = file.graph;
    graph.name = "Project name";
    if (const std::string* project = sections.find("project")) {
        if (auto error = read_project(*project, graph)) return Error(std::move(*error));
    }

    const std::string* nodes = sections.find("nodes");
    if (!nodes) return Error(kMissingNodes);
    NameIndex index;
    if (auto error = read_nodes(*nodes, graph, index)) return Error(std::move(*error));
    if (graph.nodes.empty()) {
        return Error("No nodes found. Check nodes_names in [nodes] section.");
    }

    // Arc sections in file order, so arc indices do not depend on a hash order. All are read
    // and checked before the arcs are built, so the arc list is allocated once.
    std::vector<ArcRows> sections_rows;
    std::size_t arc_count = 0;
    for (const auto& [name, content] : sections.entries()) {
        if (!is_arc_section(name)) continue;
        auto rows = read_arc_section(name, content, index);
        if (!rows) return Error(std::move(rows.error()));
        arc_count += rows->flows.size();
        sections_rows.push_back(std::move(*rows));
    }
    graph.arcs.resize(arc_count);
    std::size_t first = 0;
    for (const ArcRows& rows : sections_rows) {
        const std::size_t count = rows.flows.size();
        const std::size_t jobs = jobs_for(count * sizeof(Arc));
        run_jobs(jobs, [&](std::size_t job) {
            for (std::size_t i = count * job / jobs; i < count * (job + 1) / jobs; ++i) {
                graph.arcs[first + i] = Arc{first + i, rows.heads[i], rows.tails[i], rows.flows[i]};
            }
        });
        first += count;
    }
    if (graph.arcs.empty()) {
        return Error("No arcs found. At least one [arcs] or [arcs-*] section is required.");
    }

    if (const std::string* option = sections.find("option")) {
        if (auto error = read_options(*option, file.cosmetics)) return Error(std::move(*error));
    }
    return file;
}

}  // namespace

tl::expected<FlowFile, std::string> load_graph_dsl(const std::string& path) {
    const std::string shown = my::utf8_lossy(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Error(fmt::format("File not found: '{}'.", shown));
    if (S_ISDIR(info.st_mode)) {
        return Error(fmt::format(
            "Expected a file but found a directory: '{}'. Did you forget the .dat extension?",
            shown));
    }
    auto text = my::read_whole_file(path);
    if (!text) {
        return Error(fmt::format("Failed to read '{}': {}", shown,
                                 std::system_category().message(text.error())));
    }
    if (!my::is_valid_utf8(*text)) {
        return Error(fmt::format("Failed to read '{}': stream did not contain valid UTF-8", shown));
    }
    auto sections = my::parse_sections(*text);
    // The sections hold their own copy; the raw text is not needed while the graph is built.
    std::string().swap(*text);
    if (!sections) return Error(std::move(sections.error()));
    return read_sections(*sections);
}

tl::expected<FlowFile, std::string> parse_flow_text(std::string_view text) {
    auto sections = my::parse_sections(text);
    if (!sections) return Error(std::move(sections.error()));
    return read_sections(*sections);
}

tl::expected<std::pair<std::string_view, std::string_view>, std::string> parse_kv(
    std::string_view statement) {
    const std::size_t equals = statement.find('=');
    if (equals == std::string_view::npos) return Error("Missing value");
    return std::pair{my::trim(statement.substr(0, equals)), my::trim(statement.substr(equals + 1))};
}

}  // namespace engine
