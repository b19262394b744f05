// Writes a generated flow file for the whole-process benchmarks:
//   make_flow_file <mixed|path|grid> <nodes, at least 2> <file>
//       [<arcs, enough for a tree per component> [<component size, at least 2>]]
// with five arcs per node unless <arcs> is given, in one component unless <component size>
// is given, the same file for the same arguments. A grid has the nodes asked, in rows of
// ⌈√nodes⌉, each joined to its right and lower neighbours. A value it refuses is named on
// standard error above the usage line (status 2); a file it cannot write is named with the
// system's reason (status 1). The arguments are read as command lines are: one that begins
// with a hyphen is taken for an option, so a file so named comes after "--".
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "flow_file_generator.hpp"
#include "make_flow_file_messages.hpp"
#include "my/files.hpp"
#include "my/replacing_file.hpp"
#include "my/signal_cleanup.hpp"

namespace {

using engine::bench::GraphKind;

// The arguments as they stand on the command line; the last two may be left out.
struct Arguments {
    std::string kind;
    std::string nodes;
    std::string file;
    std::optional<std::string> arcs;
    std::optional<std::string> component_size;
};

// What the arguments ask for; a component size of 0 makes one component.
struct Request {
    GraphKind kind;
    std::size_t nodes;
    std::size_t arcs;
    std::size_t component_size;
    std::string file;
};

// The arguments after the program's name, or nothing when one is missing, one too many is
// given or one is taken for an option. Without its arguments the program shows its usage
// line, and has no other help.
std::optional<Arguments> parse_arguments(int argc, char** argv) {
    Arguments arguments;
    std::string arcs;
    std::string component_size;
    CLI::App app("Writes a generated flow file", "make_flow_file");
    app.set_help_flag();
    app.add_option("kind", arguments.kind)->required();
    app.add_option("nodes", arguments.nodes)->required();
    app.add_option("file", arguments.file)->required();
    const CLI::Option* arcs_option = app.add_option("arcs", arcs);
    const CLI::Option* size_option = app.add_option("component_size", component_size);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError&) {
        return std::nullopt;
    }
    if (arcs_option->count() > 0) arguments.arcs = arcs;
    if (size_option->count() > 0) arguments.component_size = component_size;
    return arguments;
}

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

// The request the arguments make; the message names the first one refused.
tl::expected<Request, std::string> read_request(const Arguments& arguments) {
    using namespace engine::bench;
    const std::optional<GraphKind> kind = kind_named(arguments.kind);
    if (!kind) return tl::unexpected(fmt::format(kNotAGraphKind, arguments.kind));
    const std::optional<std::size_t> nodes = read_count(arguments.nodes, 2);
    if (!nodes) return tl::unexpected(fmt::format(kNotANodeCount, arguments.nodes));
    Request request{*kind, *nodes, 5 * *nodes, 0, arguments.file};
    if (arguments.arcs) {
        const std::optional<std::size_t> arcs = read_count(*arguments.arcs, 0);
        if (!arcs) return tl::unexpected(fmt::format(kNotAnArcCount, *arguments.arcs));
        request.arcs = *arcs;
    }
    if (arguments.component_size) {
        const std::optional<std::size_t> size = read_count(*arguments.component_size, 2);
        if (!size) {
            return tl::unexpected(fmt::format(kNotAComponentSize, *arguments.component_size));
        }
        request.component_size = *size;
    }
    // Every component needs the arcs of a tree.
    const std::size_t components =
        request.component_size == 0
            ? 1
            : (request.nodes + request.component_size - 1) / request.component_size;
    if (request.kind != GraphKind::Grid && request.arcs + components < request.nodes) {
        return tl::unexpected(fmt::format(kTooFewArcs, request.arcs, request.nodes - components));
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
    using namespace engine::bench;
    // Ctrl-C leaves no hidden half-written file behind.
    my::remove_temporary_files_on_signals();
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) {
        fmt::print(stderr, "{}", kMakeFlowFileUsage);
        return 2;
    }
    const tl::expected<Request, std::string> request = read_request(*arguments);
    if (!request) {
        fmt::print(stderr, "{}\n{}", request.error(), kMakeFlowFileUsage);
        return 2;
    }
    const tl::expected<void, my::SystemError> written =
        write_file(request->file, generate_flow_file(request->kind, request->nodes, request->arcs,
                                                     42, request->component_size));
    if (!written) {
        fmt::print(stderr, "{}\n", fmt::format(kCannotWriteFlowFile, written.error().message()));
        return 1;
    }
    return 0;
}
