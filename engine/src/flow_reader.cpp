#include "engine/flow_reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <forward_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "comma_list.hpp"
#include "engine/messages.hpp"
#include "my/files.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"
#include "name_index.hpp"
#include "unfilled_vector.hpp"

namespace engine {

namespace {

using Error = tl::unexpected<std::string>;

constexpr std::string_view kStripped = " \r\n";

bool is_stripped(char c) { return kStripped.find(c) != std::string_view::npos; }

// `value` without blanks, carriage returns and line feeds: a view of `value` itself when it
// holds none (the usual case), else of `buffer`. Each character is looked for with memchr,
// which scans a long list many bytes at a time.
std::string_view stripped(std::string_view value, std::string& buffer) {
    if (std::none_of(kStripped.begin(), kStripped.end(), [value](char c) {
            return std::memchr(value.data(), c, value.size()) != nullptr;
        })) {
        return value;
    }
    buffer.resize(value.size());
    char* out = buffer.data();
    for (const char c : value) {
        *out = c;
        out += !is_stripped(c);
    }
    buffer.resize(static_cast<std::size_t>(out - buffer.data()));
    return buffer;
}

// The statements of a section: its lines joined, cut at every ";", each trimmed, empty ones
// left out. Each is a view of the text, but for one that runs from the end of a line into the
// next, which is joined in a text of its own.
class Statements {
  public:
    explicit Statements(const std::vector<std::string_view>& lines) {
        list_.reserve(lines.size());
        std::string joined;
        for (const std::string_view line : lines) {
            std::size_t start = 0;
            for (std::size_t end; (end = line.find(';', start)) != std::string_view::npos;
                 start = end + 1) {
                const std::string_view piece = line.substr(start, end - start);
                if (joined.empty()) {
                    add(piece);
                } else {
                    joined.append(piece);
                    add_joined(joined);
                }
            }
            // Blanks before a line's end (left by a comment after its last ";") start no
            // statement: trimmed, the statement that follows is the same without them.
            if (!my::trim(line.substr(start)).empty()) joined.append(line.substr(start));
        }
        if (!joined.empty()) add_joined(joined);
    }

    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

  private:
    void add(std::string_view statement) {
        statement = my::trim(statement);
        if (!statement.empty()) list_.push_back(statement);
    }

    void add_joined(std::string& joined) {
        add(joined_.emplace_front(std::move(joined)));
        joined.clear();
    }

    std::vector<std::string_view> list_;
    // A list keeps its texts in place as it grows, so the views stay valid, and costs nothing
    // while empty, as it nearly always is.
    std::forward_list<std::string> joined_;
};

std::optional<std::string> read_project(const Statements& statements, Graph& graph) {
    for (const std::string_view statement : statements) {
        auto kv = parse_kv(statement);
        if (!kv) return kv.error();
        const auto [key, value] = *kv;
        if (key != "project_name") return fmt::format(kUnknownProjectKey, key);
        graph.name = std::string(my::trim(my::remove_chars(value, "\r\n")));
    }
    return std::nullopt;
}

// The value of the last nodes_names statement (a later list replaces the node list), or
// nothing when there is none.
tl::expected<std::optional<std::string_view>, std::string> node_names(
    const Statements& statements) {
    std::optional<std::string_view> names;
    for (const std::string_view statement : statements) {
        auto kv = parse_kv(statement);
        if (!kv) return Error(std::move(kv.error()));
        const auto [key, value] = *kv;
        if (key != "nodes_names") return Error(fmt::format(kUnknownNodesKey, key));
        names = value;
    }
    return names;
}

// `value` as a list, as stripped() leaves it: the count of its pieces also tells whether it
// holds a blank, so a list without one (the usual case) is scanned once.
CommaList read_list(std::string_view value, std::string& buffer) {
    CommaList list(value);
    return list.has_blanks() ? CommaList(stripped(value, buffer)) : list;
}

// The keys of the node names, in node order.
UnfilledVector<NameKey> read_names(const CommaList& names) {
    UnfilledVector<NameKey> keys(names.size());
    run_jobs(names.runs(), [&](std::size_t r) {
        const char* p = names.run(r).data();
        for (std::size_t k = names.first(r); k < names.first(r + 1); ++k) {
            keys[k] = read_key(p, names.end());
        }
    });
    return keys;
}

// Names the graph's nodes, made beforehand, as the keys are, in order.
void name_nodes(const UnfilledVector<NameKey>& keys, Graph& graph) {
    const std::size_t count = keys.size();
    const std::size_t jobs = jobs_for(count * sizeof(Node));
    run_jobs(jobs, [&](std::size_t job) {
        for (std::size_t i = count * job / jobs; i < count * (job + 1) / jobs; ++i) {
            graph.nodes[i].name.assign(keys[i].data, keys[i].size);
            graph.nodes[i].idx = i;
        }
    });
}

// Whether every piece of a list of flows is a real.
bool all_reals(const CommaList& flows) {
    std::vector<char> read(flows.runs(), 1);
    run_jobs(flows.runs(), [&](std::size_t r) {
        const char* p = flows.run(r).data();
        for (std::size_t k = flows.first(r); k < flows.first(r + 1); ++k) {
            if (!my::parse_real(next_piece(p, flows.end()))) {
                read[r] = 0;
                return;
            }
        }
    });
    return std::find(read.begin(), read.end(), 0) == read.end();
}

// An arc section: its lists as its statements leave them (a later statement replaces an
// earlier list; an absent list holds no piece), and where its arcs go in the graph's list.
struct ArcSection {
    ArcSection(std::string_view section_name, const std::vector<std::string_view>& lines)
        : name(section_name), statements(lines) {}

    std::string name;
    Statements statements;
    CommaList heads;
    CommaList tails;
    CommaList flows;
    // Copies of lists that held blanks, without them.
    std::string heads_buffer;
    std::string tails_buffer;
    std::string flows_buffer;
    std::size_t first = 0;
};

// Reads the statements of an arc section into its lists. The flows of a statement are checked
// when a later statement replaces them or a fault ends the section, so that the first fault in
// file order speaks; the last ones are checked as the arcs are read.
std::optional<std::string> read_arc_lists(ArcSection& section) {
    const auto flows_fault = [&]() -> std::optional<std::string> {
        if (section.flows.size() > 0 && !all_reals(section.flows)) {
            return fmt::format(kBadFlows, section.name);
        }
        return std::nullopt;
    };
    for (const std::string_view statement : section.statements) {
        auto kv = parse_kv(statement);
        if (!kv) return flows_fault().value_or(kv.error());
        const auto [key, value] = *kv;
        if (key == "heads") {
            section.heads = read_list(value, section.heads_buffer);
        } else if (key == "tails") {
            section.tails = read_list(value, section.tails_buffer);
        } else if (key == "fvalues") {
            if (auto fault = flows_fault()) return fault;
            section.flows = read_list(value, section.flows_buffer);
        } else {
            return flows_fault().value_or(fmt::format(kUnknownArcsKey, key, section.name));
        }
    }
    if (section.heads.size() != section.flows.size() ||
        section.tails.size() != section.flows.size()) {
        return flows_fault().value_or(fmt::format(kArcListLengths, section.name));
    }
    return std::nullopt;
}

// The message for an arc that names an unknown node or the same node twice.
std::string arc_fault(const ArcSection& section, const Arc& arc, std::size_t position) {
    const std::string_view head = section.heads.piece(position);
    const std::string_view tail = section.tails.piece(position);
    if (arc.head == kUnknownNode) return fmt::format(kUnknownHead, head, section.name);
    if (arc.tail == kUnknownNode) return fmt::format(kUnknownTail, tail, section.name);
    return fmt::format(kLoop, head, tail);
}

// Reads the arcs of a section into their place in `arcs`, in one pass over its three lists,
// shared out by runs of the heads list; the message of its first fault, if any. Names are
// read and their slots prefetched a few arcs ahead of their lookups. Each job keeps its first
// fault, and the earliest job with one speaks, so the message is the one a plain loop would
// give; flows that are not reals come first, as their statement precedes the arcs.
std::optional<std::string> read_arcs(const ArcSection& section, const NameIndex& index,
                                     std::vector<Arc>& arcs) {
    struct Found {
        std::size_t fault = 0;
        bool flows_read = true;
    };
    struct Pending {
        NameKey head;
        NameKey tail;
        double flow;
    };
    constexpr std::size_t kAhead = NameIndex::kAhead;
    if (section.heads.size() == 0) return std::nullopt;
    const std::size_t jobs = section.heads.runs();
    std::vector<Found> found(jobs);
    run_jobs(jobs, [&](std::size_t job) {
        const std::size_t begin = section.heads.first(job);
        const std::size_t end = section.heads.first(job + 1);
        const char* head = section.heads.run(job).data();
        const char* tail = section.tails.piece_start(begin);
        const char* flow = section.flows.piece_start(begin);
        std::array<Pending, kAhead> pending;
        std::size_t fault = end;
        bool flows_read = true;
        for (std::size_t i = begin; i < end + kAhead; ++i) {
            if (i >= begin + kAhead) {
                const std::size_t k = i - kAhead;
                const Pending& arc = pending[k % kAhead];
                const std::size_t h = index.find(arc.head);
                const std::size_t t = index.find(arc.tail);
                arcs[section.first + k] = Arc{section.first + k, h, t, arc.flow};
                if (fault == end && (h == kUnknownNode || t == kUnknownNode || h == t)) fault = k;
            }
            if (i < end) {
                Pending& arc = pending[i % kAhead];
                arc.head = read_key(head, section.heads.end());
                index.prefetch(arc.head);
                arc.tail = read_key(tail, section.tails.end());
                index.prefetch(arc.tail);
                const auto value = my::parse_real(next_piece(flow, section.flows.end()));
                flows_read = flows_read && value.has_value();
                arc.flow = value.value_or(0.0);
            }
        }
        found[job] = Found{fault, flows_read};
    });
    if (!std::all_of(found.begin(), found.end(), [](const Found& f) { return f.flows_read; })) {
        return fmt::format(kBadFlows, section.name);
    }
    for (std::size_t job = 0; job < jobs; ++job) {
        const std::size_t i = found[job].fault;
        if (i != section.heads.first(job + 1)) {
            return arc_fault(section, arcs[section.first + i], i);
        }
    }
    return std::nullopt;
}

std::optional<std::string> read_options(const Statements& statements, GraphCosmetics& cosmetics) {
    std::string buffer;
    for (const std::string_view statement : statements) {
        auto kv = parse_kv(statement);
        if (!kv) return kv.error();
        const auto key = kv->first;
        const std::string_view value = stripped(kv->second, buffer);
        if (key == "base") {
            const auto base = my::parse_real(value);
            if (!base) return std::string(kInvalidBase);
            cosmetics.base = *base;
        } else if (key == "arcs_norm") {
            const auto norm = my::parse_real(value);
            if (!norm) return std::string(kInvalidArcsNorm);
            cosmetics.arcs_norm = *norm;
        } else if (key == "xrange") {
            const auto range = parse_pair(value);
            if (!range) return std::string(kInvalidXrange);
            cosmetics.xrange = *range;
        } else if (key == "aggregation") {
            const auto aggregation = my::parse_aggregation(value);
            if (!aggregation) return std::string(kInvalidAggregation);
            cosmetics.aggregation = *aggregation;
        } else if (key == "log_input") {
            if (value != "true" && value != "false") return std::string(kInvalidLogInput);
            cosmetics.log_input = value == "true";
        } else {
            return fmt::format(kUnknownOptionKey, key);
        }
    }
    return std::nullopt;
}

bool is_arc_section(std::string_view name) {
    return name == "arcs" || name.substr(0, 5) == "arcs-";
}

// The whole file, as much as it reported when opened read in pieces on several threads into a
// buffer left unfilled (reading into new memory is mostly the system's work of giving its
// pages, one at a time), then the rest, if it grew, after them. An error is that of the first
// piece that failed.
tl::expected<UnfilledVector<char>, my::SystemError> read_text(const my::ReadableFile& file) {
    const std::size_t size = file.reported_size();
    // One byte beyond the reported size, so that the end of a file that kept its size is found
    // by the first read after the pieces.
    UnfilledVector<char> text(size + 1);
    const std::size_t jobs = jobs_for(size);
    std::vector<tl::expected<std::size_t, my::SystemError>> got(jobs);
    run_jobs(jobs, [&](std::size_t job) {
        const std::size_t begin = size * job / jobs;
        got[job] = file.read_at(begin, text.data() + begin, size * (job + 1) / jobs - begin);
    });
    std::size_t filled = 0;
    for (std::size_t job = 0; job < jobs; ++job) {
        if (!got[job]) return tl::unexpected(got[job].error());
        filled += *got[job];
        // A file that shrank while it was read ends here.
        if (filled < size * (job + 1) / jobs) break;
    }
    if (auto rest = file.read_rest(text, filled); !rest) return tl::unexpected(rest.error());
    return text;
}

// Whether `text` is well-formed UTF-8, checked in pieces on several threads. The pieces are
// cut where a byte is not a continuation byte (10xxxxxx): in a well-formed text such a byte
// starts a character, and pieces that are each well-formed join into a well-formed text, so
// the answer is the one for the whole text.
bool is_well_formed(std::string_view text) {
    const std::size_t jobs = jobs_for(text.size());
    std::vector<std::size_t> cuts{0};
    for (std::size_t job = 1; job < jobs; ++job) {
        std::size_t cut = std::max(cuts.back(), job * text.size() / jobs);
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
        cuts.push_back(cut);
    }
    cuts.push_back(text.size());
    std::vector<char> well_formed(jobs);
    run_jobs(jobs, [&](std::size_t job) {
        well_formed[job] = my::is_valid_utf8(text.substr(cuts[job], cuts[job + 1] - cuts[job]));
    });
    return std::find(well_formed.begin(), well_formed.end(), 0) == well_formed.end();
}

// The section named exactly `name`, or nullptr.
const my::SectionLines* find_section(const std::vector<my::SectionLines>& sections,
                                     std::string_view name) {
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [name](const my::SectionLines& s) { return s.name == name; });
    return found == sections.end() ? nullptr : &*found;
}

tl::expected<FlowFile, std::string> read_sections(const std::vector<my::SectionLines>& sections) {
    if (sections.empty()) return Error(std::string(kMissingNodesSection));

    FlowFile file;
    Graph& graph = file.graph;
    graph.name = "Project name";
    if (const auto* project = find_section(sections, "project")) {
        if (auto error = read_project(Statements(project->lines), graph)) {
            return Error(std::move(*error));
        }
    }

    const auto* nodes = find_section(sections, "nodes");
    if (!nodes) return Error(std::string(kMissingNodesSection));
    const Statements node_statements(nodes->lines);
    const auto names = node_names(node_statements);
    if (!names) return Error(names.error());
    if (!*names) return Error(std::string(kNoNodes));
    std::string names_buffer;
    const CommaList node_list = read_list(**names, names_buffer);

    // Every arc section's statements and list lengths, in file order so that arc indices do
    // not depend on a hash order, up to the first section with a fault of its own; the arcs of
    // the sections before it are read, and may hold an earlier fault.
    // Made in place and never moved: a section's lists may be views of its own buffers.
    std::vector<ArcSection> arc_sections;
    arc_sections.reserve(static_cast<std::size_t>(
        std::count_if(sections.begin(), sections.end(),
                      [](const my::SectionLines& s) { return is_arc_section(s.name); })));
    std::optional<std::string> section_fault;
    std::size_t arc_count = 0;
    for (const my::SectionLines& section : sections) {
        if (!is_arc_section(section.name)) continue;
        ArcSection& arcs = arc_sections.emplace_back(section.name, section.lines);
        if (auto fault = read_arc_lists(arcs)) {
            section_fault = std::move(fault);
            arc_sections.pop_back();
            break;
        }
        arcs.first = arc_count;
        arc_count += arcs.heads.size();
    }

    // The node and arc lists are made, each on a thread of its own, while the names are
    // indexed: making a list that size is mostly the system's work of giving the memory, one
    // page at a time.
    const std::size_t node_count = node_list.size();
    auto nodes_ready = alongside(node_count * sizeof(Node) >= kBytesPerThread,
                                 [&graph, node_count] { graph.nodes.resize(node_count); });
    auto arcs_ready = alongside(arc_count * sizeof(Arc) >= kBytesPerThread,
                                [&graph, arc_count] { graph.arcs.resize(arc_count); });
    auto keys = read_names(node_list);
    const NameIndex index(std::move(keys));
    nodes_ready.get();
    name_nodes(index.keys(), graph);
    arcs_ready.get();
    for (const ArcSection& section : arc_sections) {
        if (auto fault = read_arcs(section, index, graph.arcs)) return Error(std::move(*fault));
    }
    if (section_fault) return Error(std::move(*section_fault));
    if (graph.arcs.empty()) {
        return Error(std::string(kNoArcs));
    }

    if (const auto* option = find_section(sections, "option")) {
        if (auto error = read_options(Statements(option->lines), file.cosmetics)) {
            return Error(std::move(*error));
        }
    }
    return file;
}

}  // namespace

tl::expected<FlowFile, std::string> load_graph_dsl(const std::string& path) {
    const std::string shown = my::utf8_lossy(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Error(fmt::format(kFileNotFound, shown));
    if (S_ISDIR(info.st_mode)) {
        return Error(fmt::format(kFileIsAFolder, shown));
    }
    const auto file = my::ReadableFile::open(path);
    if (!file) return Error(fmt::format(kFailedToRead, shown, file.error().description()));
    const auto text = read_text(*file);
    if (!text) {
        return Error(fmt::format(kFailedToRead, shown, text.error().description()));
    }
    const std::string_view view(text->data(), text->size());
    if (!is_well_formed(view)) {
        return Error(fmt::format(kNotUtf8, shown));
    }
    return parse_flow_text(view);
}

tl::expected<FlowFile, std::string> parse_flow_text(std::string_view text) {
    const auto sections = my::parse_section_lines(text);
    if (!sections) return Error(sections.error());
    return read_sections(*sections);
}

tl::expected<std::pair<std::string_view, std::string_view>, std::string> parse_kv(
    std::string_view statement) {
    const std::size_t equals = statement.find('=');
    if (equals == std::string_view::npos) return Error(std::string(kMissingValue));
    return std::pair{my::trim(statement.substr(0, equals)), my::trim(statement.substr(equals + 1))};
}

}  // namespace engine
