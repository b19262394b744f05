/*
 * Checks GraphCosmetics::display against a table of cases. Each row builds a record from defaults
 * through with(), display writes it into a fresh VecSink, and the sink's lines must equal the
 * listed texts. The expected lines show that the first text starts with a newline, that arcs_norm
 * and xrange appear only when set, and that the sort flags do not appear in the row that sets
 * them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/common_args.hpp"
#include "my/output.hpp"

namespace {

using engine::GraphCosmetics;

// One table row; all rows run inside a single test, so name is streamed with each failure to show
// which row failed.
struct DisplayCase {
    const char* name;
    GraphCosmetics cosmetics;
    std::vector<std::string> lines;
};

// Starts from a default-constructed record and lets the lambda change only the fields under test,
// so every other field keeps its default; in the "sum" row, for example, base stays 1.5.
GraphCosmetics with(auto change) {
    GraphCosmetics cosmetics;
    change(cosmetics);
    return cosmetics;
}

TEST(GraphCosmeticsDisplay, WritesOneTextPerOption) {
    const std::vector<DisplayCase> cases = {
        {"defaults", GraphCosmetics{}, {"\n base: 1.5", " aggregation: None"}},
        {"whole base without decimal point",
         with([](GraphCosmetics& c) { c.base = 2.0; }),
         {"\n base: 2", " aggregation: None"}},
        {"norm and range in debug form",
         with([](GraphCosmetics& c) {
             c.arcs_norm = 4.0;
             c.xrange = engine::Range{2.0, 5.0};
         }),
         {"\n base: 1.5", " arcs_norm: 4.0", " xrange: (2.0, 5.0)", " aggregation: None"}},
        {"tiny norm and negative range",
         with([](GraphCosmetics& c) {
             // Extreme values check the number format: 0.00001 must print as 1e-5 and 1e16 stays
             // in exponent form, while 4.0 keeps its ".0".
             c.arcs_norm = 0.00001;
             c.xrange = engine::Range{-0.5, 1e16};
         }),
         {"\n base: 1.5", " arcs_norm: 1e-5", " xrange: (-0.5, 1e16)", " aggregation: None"}},
        {"aggregation, log input, sort flags not shown",
         with([](GraphCosmetics& c) {
             c.base = 3.25;
             c.aggregation = my::Aggregation::Average;
             c.log_input = true;
             c.sort_output = true;
             c.reverse_sort_output = true;
         }),
         {"\n base: 3.25", " aggregation: Average", " log_input: true"}},
        {"sum",
         with([](GraphCosmetics& c) { c.aggregation = my::Aggregation::Sum; }),
         {"\n base: 1.5", " aggregation: Sum"}},
    };
    // A new sink per row keeps lines from earlier rows out of the comparison.
    for (const DisplayCase& c : cases) {
        my::VecSink sink;
        GraphCosmetics::display(c.cosmetics, sink);
        EXPECT_EQ(sink.lines, c.lines) << c.name;
    }
}

}  // namespace
