// Where a run's files go and the graph data file the plot script reads.
//
// For an input file P with stem S (the file name without its last extension), the output
// folder is S + "_output" beside P, the results file S + ".results" and the graph data file
// S + ".graph_data.txt" in that folder.
#pragma once

#include <string>
#include <variant>

#include <tl/expected.hpp>

#include "engine/graph.hpp"
#include "engine/potentials.hpp"
#include "my/files.hpp"

namespace engine {

// Creates the output folder of `input_path` (its parent joined with its stem and "_output"),
// with every missing parent (0777 reduced by the file-creation mask); an existing folder is
// reused. Returns its path, or the system's error naming that path.
tl::expected<std::string, my::SystemError> create_output_folder(const std::string& input_path);

// The results file's path in `folder`; creates nothing.
std::string create_output_file(const std::string& folder, const std::string& input_path);

// The graph data file's path in `folder`; creates nothing.
std::string create_graph_input_file(const std::string& folder, const std::string& input_path);

// Why the graph data file was not written: the message "Cannot create file: " and the
// message() of the system's error naming the file, when the file cannot be created; the
// system's error naming the file, when a write fails or the file cannot be put in place.
using GraphDataFailure = std::variant<std::string, my::SystemError>;

// Writes the graph data file of a solved graph (components set, solution from
// solve_by_components) to `path`, replacing an earlier file there whole or not at all, or
// writing it in place (my/replacing_file.hpp says when): eleven "key = value" lines giving the
// project name, the active nodes with their component numbers (from 0), potentials and weights,
// every arc's head and tail (from 1) and flow, and per tree in ascending component number its tree
// arcs, chords (from 1) and cycle sums. Nothing after a failed write is written.
tl::expected<void, GraphDataFailure> load_graph_input_data(const Graph& graph,
                                                           const std::string& path,
                                                           const Solution& solution);

}  // namespace engine
