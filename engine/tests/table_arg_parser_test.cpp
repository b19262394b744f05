// The text form of the table settings and the cell-text syntax of its exclusion lists.
#include "engine/table_arg_parser.hpp"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

// Each case sets fields and expects fmt()'s exact text. "data/cars.txt" prints as "cars.txt", but
// "a/b/.." prints as given. An empty TableArgs still prints "   --file: ".
TEST(TableArgsText, Cases) {
    const struct {
        void (*set)(TableArgs&);
        std::string text;
    } cases[] = {
        {[](TableArgs& a) {
             a.file = "data/cars.txt";
             a.by_subjects = true;
         },
         "   --file: cars.txt\n   --by-subjects: true"},
        {[](TableArgs& a) {
             a.file = "cars.txt";
             a.cosmetics.base = 2;
             a.by_criteria = true;
             a.flow_norm = 0.5;
         },
         "   --file: cars.txt\n   --base: 2\n   --by-criteria: true\n   --flow-norm (overall): "
         "0.5\n"},
        {[](TableArgs& a) {
             a.file = "t.txt";
             a.duality_by_criteria = true;
             a.self_duality = true;
             a.test = true;
             a.flow_norm = 1;
         },
         "   --file: t.txt\n   --duality_by_criteria: true\n   --self_duality: true\n   --test: "
         "true\n\n   --flow-norm (overall): 1\n"},
        {[](TableArgs&) {}, "   --file: "},
        {[](TableArgs& a) { a.file = "a/b/.."; }, "   --file: a/b/.."},
        {[](TableArgs& a) {
             a.file = "t.txt";
             a.cosmetics.base = 1.5;
             a.cosmetics.arcs_norm = 3;
             a.cosmetics.xrange = Range{0, 1};
             a.cosmetics.log_input = true;
             a.cosmetics.sort_output = true;
             a.init_to_ones = true;
             a.normalization = true;
             a.save_markdown = true;
             a.excluded_subjects = std::vector<std::string>{"a"};
         },
         "   --file: t.txt\n   --base: 1.5"},
    };
    for (const auto& c : cases) {
        TableArgs args;
        c.set(args);
        EXPECT_EQ(args.fmt(), c.text);
    }
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Without a cell check, outer parentheses (doubled ones too) are stripped, parts are trimmed and
// split at the first comma, and items without a comma are dropped. Duplicates are kept. With a
// leading space, " (p,q) " keeps both parentheses, while " (p,q)" loses only the closing one.
TEST(SplitStringVectorToVectorOfPairs, Cases) {
    EXPECT_EQ(split_string_vector_to_vector_of_pairs(
                  {"(s,c)", "(( a , b ))", "nocomma", "(x,y,z)", " (p,q) ", " (p,q)", "(s,c)"}),
              (Pairs{{"s", "c"}, {"a", "b"}, {"x", "y,z"}, {"(p", "q)"}, {"(p", "q"}, {"s", "c"}}));
}

// Subjects "Smith, J", "(a)" and "a"; criteria "x", "Size, cm" and "f(x)".
bool known_cell(const std::string& subject, const std::string& criterion) {
    // Lets a split pick, among several commas, the one that gives a known subject and criterion.
    const std::set<std::string> subjects{"Smith, J", "(a)", "a"};
    const std::set<std::string> criteria{"x", "Size, cm", "f(x)"};
    return subjects.contains(subject) && criteria.contains(criterion);
}

// "(Smith, J,Size, cm)" splits at its middle comma and "(a),f(x)" at its first. Pairs the table
// lacks, like "(q,x)" and "(Smith, K,x)", fall back to the first comma.
TEST(SplitStringVectorToVectorOfPairs, AgainstTheTablesNames) {
    EXPECT_EQ(split_string_vector_to_vector_of_pairs(
                  {"(Smith, J,Size, cm)", "((a),f(x))", "(a),f(x)", "(a,x)", "(q,x)", "nocomma",
                   "(Smith, K,x)", "((a,f(x)))"},
                  known_cell),
              (Pairs{{"Smith, J", "Size, cm"},
                     {"(a)", "f(x)"},
                     {"(a)", "f(x)"},
                     {"a", "x"},
                     {"q", "x"},
                     {"Smith", "K,x"},
                     {"a", "f(x"}}));
}

// ':' separates pairs, and parentheses are optional. A pair without a comma, or an empty one, is
// an error that quotes it.
TEST(SplitArgToPairs, Cases) {
    EXPECT_EQ(*split_arg_to_pairs("(a,x):(b , y):c,z"),
              (Pairs{{"a", "x"}, {"b", "y"}, {"c", "z"}}));
    EXPECT_EQ(split_arg_to_pairs("(a,x):(b)").error(), "Invalid pair: '(b)'");
    EXPECT_EQ(split_arg_to_pairs("(a,x):").error(), "Invalid pair: ''");
    EXPECT_EQ(split_arg_to_pairs("").error(), "Invalid pair: ''");
    EXPECT_EQ(*split_arg_to_pairs("((a),f(x)):a,f(x):(Smith, J,x)", known_cell),
              (Pairs{{"(a)", "f(x)"}, {"a", "f(x)"}, {"Smith, J", "x"}}));
    // The cell check cannot rescue an item that has no comma.
    EXPECT_EQ(split_arg_to_pairs("(a,x):(a)", known_cell).error(), "Invalid pair: '(a)'");
}

}  // namespace
}  // namespace engine
