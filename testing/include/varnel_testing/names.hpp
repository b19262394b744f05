// The names of a list of named things (subjects, criteria, grid rows, ...), in list order,
// for comparing a list with the names a test expects.
#pragma once

#include <string>
#include <vector>

namespace varnel_testing {

std::vector<std::string> names_of(const auto& named) {
    std::vector<std::string> names;
    for (const auto& entry : named) names.push_back(entry.name);
    return names;
}

}  // namespace varnel_testing
