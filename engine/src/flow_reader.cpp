#include "engine/flow_reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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

std::optional<std::string> read_project(std::string_view content, Graph& graph) {
    return for_each_statement(
        content, [&](std::string_view statement) -> std::optional<std::string> {
            auto kv = parse_kv(statement);
            if (!kv) return kv.error();
            const auto [key, value] = *kv;
            if (key != "project_name") {
                return fmt::format(kUnknownProjectKey, key);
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
                return fmt::format(kUnknownNodesKey, key);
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
    UnfilledVector<std::size_t> nodes;

    void assign(std::string_view value, const NameIndex& index) {
        text = stripped(value, buffer);
        for_each_run(
            text, [&](std::size_t count) { nodes.resize(count); },
            [&](std::string_view run, std::size_t first) {
                std::size_t* out = nodes.data() + first;
                index.find_all(run, [&out](std::size_t node) { *out++ = node; });
            });
    }
};

// Reads a list of flows; false when a piece is not a real.
bool read_flows(std::string_view text, UnfilledVector<double>& flows) {
    std::atomic<bool> valid = true;
    for_each_run(
        text, [&](std::size_t count) { flows.resize(count); },
        [&](std::string_view run, std::size_t first) {
            double* out = flows.data() + first;
            for_each_piece(run, [&](std::string_view piece) {
                const auto flow = my::parse_real(piece);
                if (!flow) valid = false;
                *out++ = flow.value_or(0.0);
                return flow.has_value();
            });
        });
    return valid;
}

// The lists of one arc section as its statements leave them (a later statement replaces an
// earlier list).
struct ArcLists {
    NameList heads;
    NameList tails;
    UnfilledVector<double> flows;
    std::string buffer;
};

// Fills `lists` from the statements of the section; the lists hold views of their own
// buffers, so they are filled in place rather than returned.
std::optional<std::string> read_arc_lists(const std::string& section, std::string_view content,
                                          const NameIndex& index, ArcLists& lists) {
    return for_each_statement(content,
                              [&](std::string_view statement) -> std::optional<std::string> {
                                  auto kv = parse_kv(statement);
                                  if (!kv) return kv.error();
                                  const auto [key, value] = *kv;
                                  if (key == "heads") {
                                      lists.heads.assign(value, index);
                                  } else if (key == "tails") {
                                      lists.tails.assign(value, index);
                                  } else if (key == "fvalues") {
                                      if (!read_flows(stripped(value, lists.buffer), lists.flows)) {
                                          return fmt::format(kBadFlows, section);
                                      }
                                  } else {
                                      return fmt::format(kUnknownArcsKey, key, section);
                                  }
                                  return std::nullopt;
                              });
}

// The position of the first arc in [begin, end) that cannot be built, or `end`.
std::size_t first_faulty(const NameList& heads, const NameList& tails, std::size_t begin,
                         std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t head = heads.nodes[i];
        const std::size_t tail = tails.nodes[i];
        if (head == kUnknownNode || tail == kUnknownNode || head == tail) return i;
    }
    return end;
}

// The message for the first arc that names an unknown node or the same node twice, if any.
// Slices are searched in parallel, each in arc order, and the earliest slice with a fault
// speaks, so the message is the one a plain loop would give.
std::optional<std::string> first_arc_fault(const std::string& section, const ArcLists& lists) {
    const std::size_t count = lists.flows.size();
    const std::size_t jobs = jobs_for(count * sizeof(Arc));
    std::vector<std::size_t> faulty(jobs);
    run_jobs(jobs, [&](std::size_t job) {
        faulty[job] =
            first_faulty(lists.heads, lists.tails, count * job / jobs, count * (job + 1) / jobs);
    });
    for (std::size_t job = 0; job < jobs; ++job) {
        const std::size_t i = faulty[job];
        if (i == count * (job + 1) / jobs) continue;
        const std::string_view head = piece_at(lists.heads.text, i);
        const std::string_view tail = piece_at(lists.tails.text, i);
        if (lists.heads.nodes[i] == kUnknownNode) {
            return fmt::format(kUnknownHead, head, section);
        }
        if (lists.tails.nodes[i] == kUnknownNode) {
            return fmt::format(kUnknownTail, tail, section);
        }
        return fmt::format(kLoop, head, tail);
    }
    return std::nullopt;
}

// The arcs of one section, checked: known, different head and tail nodes.
struct ArcRows {
    UnfilledVector<std::size_t> heads;
    UnfilledVector<std::size_t> tails;
    UnfilledVector<double> flows;
};

tl::expected<ArcRows, std::string> read_arc_section(const std::string& section,
                                                    std::string_view content,
                                                    const NameIndex& index) {
    ArcLists lists;
    if (auto error = read_arc_lists(section, content, index, lists))
        return Error(std::move(*error));
    const std::size_t count = lists.flows.size();
    if (lists.heads.nodes.size() != count || lists.tails.nodes.size() != count) {
        return Error(fmt::format(kArcListLengths, section));
    }
    if (auto fault = first_arc_fault(section, lists)) return Error(std::move(*fault));
    return ArcRows{std::move(lists.heads.nodes), std::move(lists.tails.nodes),
                   std::move(lists.flows)};
}

std::optional<std::string> read_options(std::string_view content, GraphCosmetics& cosmetics) {
    std::string buffer;
    return for_each_statement(content,
                              [&](std::string_view statement) -> std::optional<std::string> {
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
                                      if (value != "true" && value != "false")
                                          return std::string(kInvalidLogInput);
                                      cosmetics.log_input = value == "true";
                                  } else {
                                      return fmt::format(kUnknownOptionKey, key);
                                  }
                                  return std::nullopt;
                              });
}

bool is_arc_section(std::string_view name) {
    return name == "arcs" || name.substr(0, 5) == "arcs-";
}

// Reads every arc section, in file order so that arc indices do not depend on a hash order,
// and appends their arcs to the graph. All sections are read and checked first, so the arc
// list is allocated once.
std::optional<std::string> read_arcs(const my::Sections& sections, const NameIndex& index,
                                     Graph& graph) {
    std::vector<ArcRows> sections_rows;
    std::size_t arc_count = 0;
    for (const auto& [name, content] : sections.entries()) {
        if (!is_arc_section(name)) continue;
        auto rows = read_arc_section(name, content, index);
        if (!rows) return std::move(rows.error());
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
    return std::nullopt;
}

tl::expected<FlowFile, std::string> read_sections(const my::Sections& sections) {
    if (sections.empty()) return Error(std::string(kMissingNodesSection));

    FlowFile file;
    Graph& graph = file.graph;
    graph.name = "Project name";
    if (const std::string* project = sections.find("project")) {
        if (auto error = read_project(*project, graph)) return Error(std::move(*error));
    }

    const std::string* nodes = sections.find("nodes");
    if (!nodes) return Error(std::string(kMissingNodesSection));
    NameIndex index;
    if (auto error = read_nodes(*nodes, graph, index)) return Error(std::move(*error));
    if (graph.nodes.empty()) {
        return Error(std::string(kNoNodes));
    }

    if (auto error = read_arcs(sections, index, graph)) return Error(std::move(*error));
    if (graph.arcs.empty()) {
        return Error(std::string(kNoArcs));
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
    if (::stat(path.c_str(), &info) != 0) return Error(fmt::format(kFileNotFound, shown));
    if (S_ISDIR(info.st_mode)) {
        return Error(fmt::format(kFileIsAFolder, shown));
    }
    auto text = my::read_whole_file(path);
    if (!text) {
        return Error(fmt::format(kFailedToRead, shown, text.error().description()));
    }
    if (!my::is_valid_utf8(*text)) {
        return Error(fmt::format(kNotUtf8, shown));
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
    if (equals == std::string_view::npos) return Error(std::string(kMissingValue));
    return std::pair{my::trim(statement.substr(0, equals)), my::trim(statement.substr(equals + 1))};
}

}  // namespace engine
