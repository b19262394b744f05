// Writes a generated flow file for the whole-process benchmarks:
//   make_flow_file <mixed|path|grid> <nodes, at least 2> <file>
//       [<arcs, enough for a tree per component> [<component size, at least 2>]]
// with five arcs per node unless <arcs> is given, in one component unless <component size>
// is given, the same file for the same arguments. A grid has the nodes asked, in rows of
// ⌈√nodes⌉, each joined to its right and lower neighbours. A value it refuses is named on
// standard error above the usage line (status 2); a file it cannot write is named with the
// system's reason (status 1).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "flow_file_generator.hpp"
#include "my/files.hpp"
#include "my/replacing_file.hpp"

namespace {

constexpr const char* kUsage =
    "usage: make_flow_file <mixed|path|grid> <nodes, at least 2> <file> "
    "[<arcs, enough for a tree per component> [<component size, at least 2>]]\n";

using engine::bench::GraphKind;

// What the arguments ask for; a component size of 0 makes one component.
struct Request {
    GraphKind kind;
    std::size_t nodes;
    std::size_t arcs;
    std::size_t component_size;
    const char* file;
};

// The whole count `text` holds when it is at least `least`.
std::optional<std::size_t> read_count(std::string_view text, std::size_t least) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) {
        return std::nullopt;
    }
    return value;
}

// The kind of graph named `name` in the arguments, if any.
std::optional<GraphKind> kind_named(std::string_view name) {
    for (const GraphKind kind : {GraphKind::WellMixed, GraphKind::PathLike, GraphKind::Grid}) {
        if (engine::bench::kind_name(kind) == name) return kind;
    }
    return std::nullopt;
}

tl::unexpected<std::string> refused(std::string_view what, std::string_view text) {
    return tl::unexpected("make_flow_file: not " + std::string(what) + ": '" + std::string(text) +
                          "'");
}

// Reads the 3 to 5 arguments after the program's name; the message names the first refused.
tl::expected<Request, std::string> read_request(int argc, char** argv) {
    const std::optional<GraphKind> kind = kind_named(argv[1]);
    if (!kind) return refused("a kind of graph (mixed, path or grid)", argv[1]);
    const std::optional<std::size_t> nodes = read_count(argv[2], 2);
    if (!nodes) return refused("a node count of at least 2", argv[2]);
    Request request{*kind, *nodes, 5 * *nodes, 0, argv[3]};
    if (argc >= 5) {
        const std::optional<std::size_t> arcs = read_count(argv[4], 0);
        if (!arcs) return refused("an arc count", argv[4]);
        request.arcs = *arcs;
    }
    if (argc >= 6) {
        const std::optional<std::size_t> size = read_count(argv[5], 2);
        if (!size) return refused("a component size of at least 2", argv[5]);
        request.component_size = *size;
    }
    // Every component needs the arcs of a tree.
    const std::size_t components =
        request.component_size == 0
            ? 1
            : (request.nodes + request.component_size - 1) / request.component_size;
    if (request.kind != GraphKind::Grid && request.arcs + components < request.nodes) {
        return tl::unexpected("make_flow_file: too few arcs for a tree in every component: '" +
                              std::to_string(request.arcs) + "', at least " +
                              std::to_string(request.nodes - components));
    }
    return request;
}

// Writes `text` as the file at `path`, which it replaces whole or not at all.
tl::expected<void, my::SystemError> write_file(const std::string& path, std::string_view text) {
    auto file = my::ReplacingFile::create(path);
    if (!file) return tl::unexpected(file.error());
    if (auto written = file->write(text); !written) return written;
    return file->commit();
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C leaves no hidden half-written file behind.
    my::remove_temporary_files_on_signals();
    if (argc < 4 || argc > 6) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const tl::expected<Request, std::string> request = read_request(argc, argv);
    if (!request) {
        std::fprintf(stderr, "%s\n%s", request.error().c_str(), kUsage);
        return 2;
    }
    const tl::expected<void, my::SystemError> written =
        write_file(request->file,
                   engine::bench::generate_flow_file(request->kind, request->nodes, request->arcs,
                                                     42, request->component_size));
    if (!written) {
        std::fprintf(stderr, "make_flow_file: cannot write %s\n",
                     written.error().message().c_str());
        return 1;
    }
    return 0;
}
