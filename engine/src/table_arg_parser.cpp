#include "engine/table_arg_parser.hpp"

#include <fmt/format.h>

#include "engine/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace engine {

namespace {

// The last named component of a path, or nothing when the path ends in "..", is a root or
// is empty. Blank components and "." are not names, so "dir/" and "dir/." both give "dir".
std::optional<std::string_view> file_name_of(std::string_view path) {
    std::optional<std::string_view> last;
    for (std::string_view piece : my::split(path, '/')) {
        if (piece.empty() || piece == ".") continue;
        last = piece;
    }
    if (!last || *last == "..") return std::nullopt;
    return last;
}

using CellPair = std::pair<std::string, std::string>;

std::string_view strip_parentheses(std::string_view text) {
    while (!text.empty() && (text.front() == '(' || text.front() == ')')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '(' || text.back() == ')')) text.remove_suffix(1);
    return text;
}

CellPair split_at(std::string_view text, std::size_t comma) {
    return {std::string(my::trim(text.substr(0, comma))),
            std::string(my::trim(text.substr(comma + 1)))};
}

std::optional<CellPair> split_at_first_comma(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    return split_at(text, comma);
}

// The split at the first comma whose two sides name a cell of the table.
std::optional<CellPair> split_at_known_comma(std::string_view text, const CellNameTest& is_cell) {
    for (auto comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',', comma + 1)) {
        auto pair = split_at(text, comma);
        if (is_cell(pair.first, pair.second)) return pair;
    }
    return std::nullopt;
}

// Names may hold commas and parentheses of their own, so with the table's names at hand a
// text is first read as one cell in a single enclosing pair of parentheses, then as it stands
// (the enclosing pair is optional). Only when neither names a known cell does the plain
// reading apply, which strips every parenthesis off both ends and splits at the first comma;
// its names are what the cell check then reports.
std::optional<CellPair> read_cell(std::string_view text, const CellNameTest& is_cell) {
    if (is_cell) {
        if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
            if (auto known = split_at_known_comma(text.substr(1, text.size() - 2), is_cell)) {
                return known;
            }
        }
        if (auto known = split_at_known_comma(text, is_cell)) return known;
    }
    return split_at_first_comma(my::trim(strip_parentheses(text)));
}

}  // namespace

std::string TableArgs::fmt() const {
    const auto name = file_name_of(file);
    std::string text = fmt::format("   --file: {}", name ? *name : std::string_view(file));
    if (cosmetics.base) text += fmt::format("\n   --base: {}", my::plain_number(*cosmetics.base));
    if (by_criteria) text += "\n   --by-criteria: true";
    if (by_subjects) text += "\n   --by-subjects: true";
    if (duality_by_criteria) text += "\n   --duality_by_criteria: true";
    if (self_duality) text += "\n   --self_duality: true";
    if (test) text += "\n   --test: true\n";
    if (flow_norm) {
        text += fmt::format("\n   --flow-norm (overall): {}\n", my::plain_number(*flow_norm));
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> split_string_vector_to_vector_of_pairs(
    const std::vector<std::string>& texts, const CellNameTest& is_cell) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& text : texts) {
        if (auto pair = read_cell(text, is_cell)) pairs.push_back(std::move(*pair));
    }
    return pairs;
}

tl::expected<std::vector<std::pair<std::string, std::string>>, std::string> split_arg_to_pairs(
    std::string_view text, const CellNameTest& is_cell) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string_view piece : my::split(text, ':')) {
        auto pair = read_cell(piece, is_cell);
        if (!pair) return tl::unexpected(fmt::format(kInvalidPair, piece));
        pairs.push_back(std::move(*pair));
    }
    return pairs;
}

}  // namespace engine
