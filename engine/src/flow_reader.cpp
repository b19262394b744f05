#include "engine/flow_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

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
    buffer.assign(value.substr(0, i));
    for (; i < value.size(); ++i) {
        if (!is_stripped(value[i])) buffer += value[i];
    }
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
// probing over the names of the graph's nodes, which must not move while it is in use.
class NameIndex {
  public:
    void rebuild(const std::vector<Node>& nodes) {
        nodes_ = &nodes;
        std::size_t capacity = 16;
        while (capacity < 2 * nodes.size()) capacity *= 2;
        slots_.assign(capacity, Slot{0, kUnknown});
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string_view name = nodes[i].name;
            const std::size_t hash = std::hash<std::string_view>{}(name);
            slots_[position(name, hash)] = Slot{hash, i};
        }
    }

    std::size_t find(std::string_view name) const {
        if (slots_.empty()) return kUnknown;
        return slots_[position(name, std::hash<std::string_view>{}(name))].node;
    }

  private:
    struct Slot {
        std::size_t hash;
        std::size_t node;
    };

    // The slot holding `name`, or the empty slot where it belongs.
    std::size_t position(std::string_view name, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.node == kUnknown) return i;
            if (slot.hash == hash && (*nodes_)[slot.node].name == name) return i;
        }
    }

    const std::vector<Node>* nodes_ = nullptr;
    std::vector<Slot> slots_;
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
            graph.nodes.reserve(count_pieces(names));
            for_each_piece(names, [&](std::string_view name) {
                graph.nodes.push_back(Node{std::string(name), graph.nodes.size(), 0.0, 0.0, 0.0});
                return true;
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
        nodes.clear();
        nodes.reserve(count_pieces(text));
        for_each_piece(text, [&](std::string_view name) {
            nodes.push_back(index.find(name));
            return true;
        });
    }
};

std::optional<std::string> read_arc_section(const std::string& section, std::string_view content,
                                            const NameIndex& index, std::vector<Arc>& arcs) {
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
                flows.clear();
                flows.reserve(count_pieces(text));
                bool valid = true;
                for_each_piece(text, [&](std::string_view piece) {
                    const auto flow = my::parse_real(piece);
                    if (flow) flows.push_back(*flow);
                    valid = flow.has_value();
                    return valid;
                });
                if (!valid) return fmt::format("Failed parsing fvalues in [{}]", section);
            } else {
                return fmt::format("Unknown key '{}' in section [{}]", key, section);
            }
            return std::nullopt;
        });
    if (error) return error;

    const std::size_t count = flows.size();
    if (heads.nodes.size() != count || tails.nodes.size() != count) {
        return fmt::format("heads/tails/fvalues length mismatch in [{}]", section);
    }
    // Grow geometrically: a file of many small sections must not reallocate for each one.
    if (arcs.capacity() < arcs.size() + count) {
        arcs.reserve(std::max(arcs.size() + count, 2 * arcs.capacity()));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t head = heads.nodes[i];
        const std::size_t tail = tails.nodes[i];
        if (head == kUnknown) {
            return fmt::format("Unknown node '{}' in heads of [{}]. Check [nodes] section.",
                               piece_at(heads.text, i), section);
        }
        if (tail == kUnknown) {
            return fmt::format("Unknown node '{}' in tails of [{}]. Check [nodes] section.",
                               piece_at(tails.text, i), section);
        }
        if (head == tail) {
            return fmt::format("  [INPUT ERROR] Loops are not allowed: {} = {} (head = tail): ",
                               piece_at(heads.text, i), piece_at(tails.text, i));
        }
        arcs.push_back(Arc{arcs.size(), head, tail, flows[i]});
    }
    return std::nullopt;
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

    // Arc sections in file order, so arc indices do not depend on a hash order.
    for (const auto& [name, content] : sections.entries()) {
        if (!is_arc_section(name)) continue;
        if (auto error = read_arc_section(name, content, index, graph.arcs)) {
            return Error(std::move(*error));
        }
    }
    if (graph.arcs.empty()) {
        return Error("No arcs found. At least one [arcs] or [arcs-*] section is required.");
    }

    if (const std::string* option = sections.find("option")) {
        if (auto error = read_options(*option, file.cosmetics)) return Error(std::move(*error));
    }
    return file;
}

// The whole file as text, or the system's description of why it cannot be read.
tl::expected<std::string, std::string> read_file(const std::string& path) {
    const auto system_error = [] { return Error(std::system_category().message(errno)); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return system_error();
    struct stat info {};
    std::string text;
    // The size is a hint only: special files report 0 and a file may grow while it is read.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
    } else {
        text.resize(4096);
    }
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) text.resize(2 * text.size());
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            auto error = system_error();
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(filled);
    if (!my::is_valid_utf8(text)) return Error("stream did not contain valid UTF-8");
    return text;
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
    auto text = read_file(path);
    if (!text) return Error(fmt::format("Failed to read '{}': {}", shown, text.error()));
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
