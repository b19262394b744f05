/*
 * Small helpers for tables of text cells: cleaning cells, swapping rows and columns, comparing
 * maps of numbers, and forming messages.
 */
#include "my/table.hpp"

#include <cmath>

#include "my/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace my {

// Spaces, carriage returns and line feeds go from anywhere in the text, then other white space
// goes from the ends: " a b\t" becomes "ab\t", then "ab".
std::string clean_string(std::string_view text) {
    return std::string(trim(remove_chars(text, " \r\n")));
}

// Each row must hold at least as many cells as the first row; two rows of three cells give three
// columns of two.
std::vector<std::vector<std::string>> transpose(const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return {};
    std::vector<std::vector<std::string>> columns(rows.front().size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].reserve(rows.size());
        for (const auto& row : rows) columns[c].push_back(row[c]);
    }
    return columns;
}

// Only names present in both maps count: a {x:1, y:5} and b {x:4} give sqrt(9) = 3.
double euclidean_hash_distance(const std::map<std::string, double>& a,
                               const std::map<std::string, double>& b) {
    double sum = 0.0;
    for (const auto& [name, value] : a) {
        if (auto other = b.find(name); other != b.end()) {
            const double difference = value - other->second;
            sum += difference * difference;
        }
    }
    return std::sqrt(sum);
}

std::string real_fault(std::string_view text) {
    return std::string(text.empty() ? kEmptyReal : kInvalidReal);
}

// An empty list gives "[]"; otherwise each text is written by debug_text, separated by ", ".
std::string debug_list(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) list += ", ";
        list += debug_text(texts[i]);
    }
    return list + "]";
}

}  // namespace my
