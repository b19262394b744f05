// The whole-process floor of a flow file reader: reads the file named on the command line
// and converts every number in it, then prints how many numbers it met and their sum.
// Timed as a process beside varnel on the same file, it gives the ratio BENCHMARKS.md quotes.
#include <cstdio>
#include <exception>

#include "number_floor.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_floor <flow file>\n");
        return 2;
    }
    try {
        const auto total = engine::bench::sum_numbers(engine::bench::read_whole_file(argv[1]));
        std::printf("%zu numbers, sum %.17g\n", total.count, total.sum);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
