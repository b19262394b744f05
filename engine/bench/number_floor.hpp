// The floor every flow file reader pays: the file read whole and every number in it
// converted. Shared by the in-process benchmark and the whole-process floor program, so the
// two measure the same work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::bench {

struct NumberSum {
    std::size_t count = 0;
    double sum = 0.0;
};

// The whole file at `path`, read the way the flow reader reads it; throws std::runtime_error
// when it cannot be read.
std::string read_whole_file(const std::string& path);

// Converts every number of `text` (a digit or "-" starts one) with from_chars and adds them
// up, so that no conversion can be skipped.
NumberSum sum_numbers(std::string_view text);

}  // namespace engine::bench
