// Text and number routines that only the table analysis uses: cleaning statement parts,
// turning rows into columns, the distance of two weight maps, and the small text forms of
// its reports and messages.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace my {

// `text` without any blank, carriage return or line feed, then trimmed of white space at
// both ends (a tab inside stays).
std::string clean_string(std::string_view text);

// The columns of `rows`: as many as the first row has entries, column c holding entry c of
// every row in row order. Precondition: every row has at least as many entries as the
// first. No rows give no columns.
std::vector<std::vector<std::string>> transpose(const std::vector<std::vector<std::string>>& rows);

// The Euclidean distance over the names both maps hold; names held by one map only are
// ignored, and maps without a common name give 0.
double euclidean_hash_distance(const std::map<std::string, double>& a,
                               const std::map<std::string, double>& b);

// Why `text` does not follow the real-number syntax, as the readers' error lines say it:
// "cannot parse float from empty string" or "invalid float literal".
std::string real_fault(std::string_view text);

// The list form of texts: ["a", "b"], each in its debug form (quoted, escaped).
std::string debug_list(const std::vector<std::string>& texts);

}  // namespace my
