/*
 * Reads a file whole and adds up every number in its text. This gives the floor cost that any
 * reader of the flow files pays.
 */
#include "number_floor.hpp"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "my/files.hpp"

namespace engine::bench {

std::string read_whole_file(const std::string& path) {
    auto text = my::read_whole_file(path);
    // A read failure is thrown with the path, which stops the benchmark.
    if (!text) throw std::runtime_error(path + ": " + text.error().text());
    return std::move(*text);
}

NumberSum sum_numbers(std::string_view text) {
    NumberSum total;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            double value = 0.0;
            const auto result = std::from_chars(p, end, value);
            // A lone '-' or any text from_chars rejects is skipped one character at a time. For
            // "x-1,2" the sum is 1 and the count 2.
            if (result.ptr == p) {
                ++p;
                continue;
            }
            total.sum += value;
            ++total.count;
            p = result.ptr;
        } else {
            ++p;
        }
    }
    return total;
}

}  // namespace engine::bench
