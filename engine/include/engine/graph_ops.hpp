// Graph operations of the table analysis: one joined graph is built out of many per-criterion
// (or per-subject) graphs that share one node list. An empty graph gets a lineage tag, every
// source graph is copied, scaled (by a flow norm, then by a weight) and its arcs appended;
// the joined graph is then named from its lineage, solved by the engine, and its node values
// read back by node name.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/graph.hpp"
#include "engine/preparation.hpp"

namespace engine {

// Starts the lineage as the one entry `tag`, dropping any lineage held before.
// Precondition: `tag` is empty or ends with ':'.
void set_first_lineage_in_join(Graph& graph, std::string_view tag);

// Appends the arcs of `other` (indices shifted past the arcs already held, the list growing
// geometrically, so a caller that knows the total reserves it once) and records its name in
// the lineage. When `graph` has no nodes yet it becomes a copy of `other`, keeping
// its own lineage. A graph without arcs (or, into an empty graph, without nodes) changes
// nothing, not even the lineage. Node lists are not compared.
void join_arcs(Graph& graph, const Graph& other);
// The same for a source that is not used again: into an empty graph it is moved whole, and
// otherwise it is left without arcs.
void join_arcs(Graph& graph, Graph&& other);

// When the lineage starts with a tag (empty or ending with ':'), the name becomes the tag, a
// blank and the remaining entries joined by '+', and the tag leaves the lineage. A non-empty
// `name` then replaces the name.
void set_name_from_lineage(Graph& graph, std::string_view name);

// normalize_by_arcs_norm (scaling to a flow norm) is shared with the solver's preparation:
// engine/preparation.hpp.

// Multiplies every flow by `factor`.
void multiply_arcs_by(Graph& graph, double factor);
void multiply_arcs_by(std::span<Arc> arcs, double factor);

// Node name to weight, potential or log weight; of two nodes of one name the later wins.
std::map<std::string, double> get_nodes_weights(const Graph& graph);
std::map<std::string, double> get_nodes_potentials(const Graph& graph);
std::map<std::string, double> get_nodes_log_weights(const Graph& graph);

}  // namespace engine
