#include "engine/io.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/components.hpp"
#include "my/buffered_writer.hpp"
#include "my/messages.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string stem_of(const std::string& input_path) { return fs::path(input_path).stem().string(); }

// A bare file name has the empty parent, so its folder lands in the working directory; only
// a path without any file part (the root, or nothing at all) falls back to ".".
fs::path parent_of(const std::string& input_path) {
    const fs::path path(input_path);
    if (!path.has_relative_path()) return ".";
    return path.parent_path();
}

// Writes "key = [e1, e2, ...]" and a line break, each element through `format`; an empty
// list is "[]".
template <typename Range, typename Format>
void write_list(my::BufferedWriter& file, std::string_view key, const Range& values,
                Format format) {
    file.write(key);
    file.write(" = [");
    bool first = true;
    for (const auto& value : values) {
        if (!first) file.write(", ");
        first = false;
        file.write(format(value));
    }
    file.write("]\n");
}

std::string whole_number(std::size_t value) { return std::to_string(value); }

std::string one_based(std::size_t value) { return std::to_string(value + 1); }

std::string real(double value, int decimals) {
    return my::debug_real(my::round_to(value, decimals));
}

}  // namespace

tl::expected<std::string, my::SystemError> create_output_folder(const std::string& input_path) {
    const std::string folder = (parent_of(input_path) / (stem_of(input_path) + "_output")).string();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return tl::unexpected(my::SystemError{error.value(), folder});
    return folder;
}

std::string create_output_file(const std::string& folder, const std::string& input_path) {
    return (fs::path(folder) / (stem_of(input_path) + ".results")).string();
}

std::string create_graph_input_file(const std::string& folder, const std::string& input_path) {
    return (fs::path(folder) / (stem_of(input_path) + ".graph_data.txt")).string();
}

tl::expected<void, GraphDataFailure> load_graph_input_data(const Graph& graph,
                                                           const std::string& path,
                                                           const Solution& solution) {
    auto created = my::BufferedWriter::create(path);
    if (!created) {
        return tl::unexpected(fmt::format(my::kCannotCreateFile, created.error().message()));
    }
    my::BufferedWriter& file = *created;

    std::vector<const Node*> active;
    active.reserve(graph.active.size());
    for (const std::size_t position : graph.active) active.push_back(&graph.nodes[position]);

    file.write("project_name = " + graph.name + "\n");
    file.write("nodes = ");
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (i > 0) file.write(",");
        file.write(active[i]->name);
    }
    file.write("\n");

    const std::vector<std::size_t> component_of = node_idx_to_component(graph);
    std::vector<std::size_t> components;
    components.reserve(graph.active.size());
    for (const std::size_t position : graph.active) {
        if (position < component_of.size()) components.push_back(component_of[position]);
    }
    write_list(file, "component", components, whole_number);
    write_list(file, "potential", active,
               [](const Node* node) { return real(node->potential, 1); });
    write_list(file, "weights", active, [](const Node* node) { return real(node->weight, 4); });

    write_list(file, "idxin", graph.arcs, [](const Arc& arc) { return one_based(arc.head); });
    write_list(file, "idxout", graph.arcs, [](const Arc& arc) { return one_based(arc.tail); });
    write_list(file, "flowvalues", graph.arcs, [](const Arc& arc) { return real(arc.flow, 1); });

    // One tree after the other in ascending component number, the same order on all three
    // lines so that chords and their cycle sums line up.
    std::vector<std::size_t> tree_arcs;
    std::vector<std::size_t> chords;
    std::vector<double> cycle_sums;
    for (const auto& [number, tree] : solution.trees()) {
        tree_arcs.insert(tree_arcs.end(), tree.tree_idxs.begin(), tree.tree_idxs.end());
        chords.insert(chords.end(), tree.chords_idxs.begin(), tree.chords_idxs.end());
        cycle_sums.insert(cycle_sums.end(), tree.chord_inconsistency.begin(),
                          tree.chord_inconsistency.end());
    }
    write_list(file, "tree_idxs", tree_arcs, one_based);
    write_list(file, "chords_idxs", chords, one_based);
    write_list(file, "cycle_inconsistency", cycle_sums, [](double sum) { return real(sum, 1); });
    // A short graph data file must not pass as written: the first failed write or the
    // close is the result.
    if (auto closed = file.close(); !closed) return tl::unexpected(std::move(closed.error()));
    return {};
}

}  // namespace engine
