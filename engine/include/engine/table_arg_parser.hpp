// The settings of one table-analysis run, built field by field by the table window, completed
// by the table reader (base and x range from the file) and read by every analysis step; and
// the cell-text syntax of its exclusion lists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"

namespace engine {

struct TableArgs {
    GraphCosmeticsArgs cosmetics;
    // Applied to every criterion and subject graph alike; replaces the per-name flow norms.
    std::optional<double> flow_norm;
    std::string file;
    // An absent list leaves the table file's exclusions of that kind in force; a present
    // list replaces them, even when empty.
    std::optional<std::vector<std::string>> excluded_criteria;
    std::optional<std::vector<std::string>> excluded_subjects;
    // One text per cell, "(subject,criterion)".
    std::optional<std::vector<std::string>> excluded_cells;
    bool by_criteria = false;
    bool by_subjects = false;
    bool duality_by_criteria = false;
    bool self_duality = false;
    bool test = false;
    bool init_to_ones = false;
    bool normalization = false;
    bool save_markdown = false;

    // The text form shown under "## Parameters" of the results Markdown file: the file name,
    // the base, the method flag that is on, the test flag and the overall flow norm; the
    // other settings never appear in it.
    std::string fmt() const;
};

// Whether a subject name and a criterion name name a cell of the table being read.
using CellNameTest = std::function<bool(const std::string& subject, const std::string& criterion)>;

// Each text "(subject,criterion)" as the pair (subject, criterion). With `is_cell`, a split
// that names a known cell is taken first: the text inside one enclosing pair of parentheses,
// then the text as it stands, each split at the first comma whose trimmed sides pass
// `is_cell`, so names may hold commas and parentheses. Otherwise, and without `is_cell`,
// parentheses are taken off both ends repeatedly, blanks around the whole and around each
// part trimmed, the text split at its first comma. A text without a comma is skipped. Never
// fails.
std::vector<std::pair<std::string, std::string>> split_string_vector_to_vector_of_pairs(
    const std::vector<std::string>& texts, const CellNameTest& is_cell = {});

// The cells of a table file's exclusion statement, "(a,x):(b,y)": split at every ":", each
// piece read as above. A piece without a comma fails with "Invalid pair: '{}'" quoting the
// piece as written.
tl::expected<std::vector<std::pair<std::string, std::string>>, std::string> split_arg_to_pairs(
    std::string_view text, const CellNameTest& is_cell = {});

}  // namespace engine
