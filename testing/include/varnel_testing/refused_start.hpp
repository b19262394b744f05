// Ends of a program under a tight address-space limit that come before any of its own code
// runs, and so before any message of its own: the tests of how start-up meets memory that
// runs out leave such runs aside.
//
// refused_start(status, err): whether the loader could not map the program's libraries
//     (status 127), or the OpenMP runtime, in its own start-up, could not allocate its state
//     (status 1, standard error exactly "\nlibgomp: Out of memory allocating N bytes\n").
#pragma once

#include <regex>
#include <string>

#include "my/process.hpp"

namespace varnel_testing {

inline bool refused_start(const my::ExitStatus& status, const std::string& err) {
    constexpr int kNotLoaded = 127;
    static const std::regex runtime("\nlibgomp: Out of memory allocating [0-9]+ bytes\n");
    return status.code == kNotLoaded || (status.code == 1 && std::regex_match(err, runtime));
}

}  // namespace varnel_testing
