// A full generated table for the benchmarks: values follow a smooth pattern with some
// disagreement between criteria, so the alternating methods need several steps.
#pragma once

#include <ostream>

namespace table::bench {

// Writes the text form of a table of `subjects` by `criteria`, every cell filled.
void write_table_file(std::ostream& out, int subjects, int criteria);

}  // namespace table::bench
