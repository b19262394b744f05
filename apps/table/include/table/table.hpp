// The table model: subjects (rows) by criteria (columns) with optional values, exclusions by
// index, per-name flow norms, and the comparison graphs of every column and every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "engine/graph.hpp"

namespace table {

// A cell holds a number or is missing.
using Value = std::optional<double>;
using Values = std::vector<Value>;

struct Subject {
    std::string name;
    // Position in declaration order; set by the builder.
    std::uint64_t index = 0;
    // As the table file gives it; 0 when it gives none.
    double weight = 0.0;
    double potential = 0.0;
};

struct Criterion {
    std::string name;
    std::uint64_t index = 0;
    double weight = 0.0;
    double potential = 0.0;
};

struct TableExclusions {
    std::set<std::size_t> subjects;
    std::set<std::size_t> criteria;
    // (subject index, criterion index)
    std::set<std::pair<std::size_t, std::size_t>> cells;

    bool subject_ok(std::size_t index) const { return !subjects.contains(index); }
    bool criterion_ok(std::size_t index) const { return !criteria.contains(index); }
    bool cell_ok(std::size_t subject, std::size_t criterion) const {
        return !cells.contains({subject, criterion});
    }
    bool empty() const { return subjects.empty() && criteria.empty() && cells.empty(); }
};

// Name to flow norm; a name mapped to nothing has no flow norm.
using FlowNormMap = std::map<std::string, std::optional<double>>;

// Per-name flow norms of one kind are absent when the table gave none of that kind.
struct TableFlowNorm {
    std::optional<FlowNormMap> subjects;
    std::optional<FlowNormMap> criteria;
};

struct TableData {
    std::string name;
    std::vector<Subject> subjects;
    std::vector<Criterion> criteria;
    // Values by criterion index.
    std::map<std::string, Values> subject_rows;
    // Values by subject index.
    std::map<std::string, Values> criterion_columns;
    std::map<std::string, engine::Graph> criteria_graphs;
    std::map<std::string, engine::Graph> subjects_graphs;
    TableExclusions exclusions;
    std::uint64_t subjects_number = 0;
    std::uint64_t criteria_number = 0;

    // The criterion's graph over all subjects, from its whole column, no exclusion applied.
    // Fails for an index past the last criterion, and with "Column of criterion '{}' holds
    // {} values for {} subjects" when the table gave no full column for it.
    tl::expected<engine::Graph, std::string> load_individual_criterion_graph(
        std::size_t index) const;
    // The same for a subject's row, over all criteria.
    tl::expected<engine::Graph, std::string> load_individual_subject_graph(std::size_t index) const;

    // Fill criteria_graphs (subjects_graphs) with every criterion's (subject's) full graph;
    // the first failure ends the collection.
    tl::expected<void, std::string> collect_criteria_graphs();
    tl::expected<void, std::string> collect_subjects_graphs();

    // What the two collections check, without their graphs: the first criterion (subject)
    // whose whole line the table does not give fails with the collection's message. A run
    // checks the lines this way, as no step of it reads the full graphs, which for a large
    // table are as big as every graph of its analysis.
    tl::expected<void, std::string> check_criteria_lines() const;
    tl::expected<void, std::string> check_subjects_lines() const;
};

// The comparison graph of one line of values: nodes named `node_names` with idx 0, 1, ...;
// for every pair of positions i < j that both hold a value, in ascending order, one arc with
// head i, tail j and flow value(i) − value(j), numbered 0, 1, 2, ...
// Precondition: `values` has no more entries than there are node names.
engine::Graph line_graph(std::string name, const std::vector<std::string>& node_names,
                         const Values& values);

}  // namespace table
