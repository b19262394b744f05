// The table's graphs, the analysis view with exclusions, the results record's operations,
// the weight reports and the methods' own messages.
#include "table/analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "my/numbers.hpp"
#include "my/string_sink.hpp"
#include "table/methods.hpp"
#include "table/table_run.hpp"
#include "table/weight_reports.hpp"

namespace table {
namespace {

using Arcs = std::vector<std::tuple<std::size_t, std::size_t, double>>;

// Flattens a graph's arcs into (head, tail, flow) tuples for comparison, checking along the way
// that each arc's idx equals its position.
Arcs arcs_of(const engine::Graph& graph) {
    Arcs arcs;
    for (std::size_t i = 0; i < graph.arcs.size(); ++i) {
        EXPECT_EQ(graph.arcs[i].idx, i);
        arcs.emplace_back(graph.arcs[i].head, graph.arcs[i].tail, graph.arcs[i].flow);
    }
    return arcs;
}

// Subjects s0..s3 by criteria c, d, e with weights 0, 0.5, 0; c holds 5, *, 3, 1.
TableData sample_table() {
    TableData table;
    table.name = "T";
    for (std::size_t i = 0; i < 4; ++i) table.subjects.push_back({"s" + std::to_string(i), i});
    table.criteria = {{"c", 0, 0.0}, {"d", 1, 0.5}, {"e", 2, 0.0}};
    table.criterion_columns = {{"c", {5.0, std::nullopt, 3.0, 1.0}},
                               {"d", {1.0, 2.0, 3.0, 4.0}},
                               {"e", {2.0, 2.0, std::nullopt, 1.0}}};
    // Rows are built from the columns so both views agree: s1's row is {missing, 2, 2} and s2's is
    // {3, 3, missing}.
    for (std::size_t s = 0; s < 4; ++s) {
        Values row;
        for (const auto& criterion : table.criteria) {
            row.push_back(table.criterion_columns.at(criterion.name)[s]);
        }
        table.subject_rows[table.subjects[s].name] = row;
    }
    table.subjects_number = 4;
    table.criteria_number = 3;
    return table;
}

// Builds exclusions from subject positions, criterion positions and (subject, criterion) index
// cells.
TableExclusions excluding(std::set<std::size_t> subjects, std::set<std::size_t> criteria,
                          std::set<std::pair<std::size_t, std::size_t>> cells) {
    TableExclusions exclusions;
    exclusions.subjects = std::move(subjects);
    exclusions.criteria = std::move(criteria);
    exclusions.cells = std::move(cells);
    return exclusions;
}

// Column c is 5, missing, 3, 1. All four subjects stay nodes, but s1 has no value and no arcs.
// Each remaining pair gives an arc whose flow is the difference, e.g. s0 to s3 is 5 - 1 = 4. Row
// s1 has values only for d and e, hence its one arc.
TEST(TableGraphs, ArcsOfAColumn) {
    auto table = sample_table();
    ASSERT_TRUE(table.collect_criteria_graphs());
    ASSERT_TRUE(table.collect_subjects_graphs());
    const auto& graph = table.criteria_graphs.at("c");
    EXPECT_EQ(graph.name, "c");
    EXPECT_EQ(graph.nodes.size(), 4u);
    EXPECT_FALSE(graph.lineage.has_value());
    EXPECT_EQ(arcs_of(graph), (Arcs{{0, 2, 2.0}, {0, 3, 4.0}, {2, 3, 2.0}}));
    EXPECT_EQ(table.subjects_graphs.at("s1").arcs.size(), 1u);
}

TEST(TableGraphs, Messages) {
    auto table = sample_table();
    // Index 3 is past the last criterion (max 2), and index 4 is past the last subject (max 3).
    EXPECT_EQ(table.load_individual_criterion_graph(3).error(),
              "Can't get criteria in 'load_individual_criterion_graph()' because index: '3' is "
              "out of range. Max index is: '2'");
    EXPECT_EQ(table.load_individual_subject_graph(4).error(),
              "Can't get subject in 'load_individual_subject_graph()' because index: '4' is out "
              "of range. Max index is: '3'");
    // Erasing s2's row leaves it 0 values for 3 criteria; popping one value from d leaves 3 for 4
    // subjects.
    table.subject_rows.erase("s2");
    EXPECT_EQ(table.collect_subjects_graphs().error(),
              "Row of subject 's2' holds 0 values for 3 criteria");
    // The run checks the lines without building the graphs, with the same messages.
    EXPECT_EQ(table.check_subjects_lines().error(),
              "Row of subject 's2' holds 0 values for 3 criteria");
    EXPECT_TRUE(table.check_criteria_lines());
    table.criterion_columns.at("d").pop_back();
    EXPECT_EQ(table.check_criteria_lines().error(),
              "Column of criterion 'd' holds 3 values for 4 subjects");
    // A table with criteria but no subjects still builds a criterion graph, one with no nodes.
    TableData no_subjects;
    no_subjects.criteria = {{"c", 0}};
    ASSERT_TRUE(no_subjects.collect_criteria_graphs());
    EXPECT_TRUE(no_subjects.criteria_graphs.at("c").nodes.empty());
}

TEST(AnalysisView, ExcludedSubjectIsRemovedExcludedCellIsMissing) {
    auto table = sample_table();
    // Excluding s1 removes it from column views and graphs, and the remaining nodes are
    // renumbered. s2 becomes node 1, so the arcs of c keep their flows under new indices.
    const auto subject_out = excluding({1}, {}, {});
    const Analysis by_subject{table, subject_out};
    EXPECT_EQ(by_subject.criterion_col("c"), (Values{5.0, 3.0, 1.0}));
    auto graphs = by_subject.collect_criteria_graphs();
    ASSERT_TRUE(graphs);
    const auto& graph = graphs->at("c");
    ASSERT_EQ(graph.nodes.size(), 3u);
    EXPECT_EQ(graph.nodes[1].name, "s2");
    EXPECT_EQ(graph.nodes[1].idx, 1u);
    EXPECT_EQ(arcs_of(graph), (Arcs{{0, 1, 2.0}, {0, 2, 4.0}, {1, 2, 2.0}}));

    // Excluding cell (0,0) keeps s0 as a node but blanks its c value; with s1 already missing,
    // only the s2 to s3 arc is left.
    const auto cell_out = excluding({}, {}, {{0, 0}});
    const Analysis by_cell{table, cell_out};
    EXPECT_EQ(by_cell.criterion_col("c"), (Values{std::nullopt, std::nullopt, 3.0, 1.0}));
    EXPECT_EQ(arcs_of(by_cell.collect_criteria_graphs()->at("c")), (Arcs{{2, 3, 2.0}}));
    EXPECT_EQ(by_cell.subject_row("s0"), (Values{std::nullopt, 1.0, 2.0}));
    // An unknown criterion name gives nullopt rather than an error.
    EXPECT_EQ(by_cell.criterion_col("none"), std::nullopt);
    EXPECT_EQ(by_cell.name(), "T");
}

TEST(AnalysisView, CollectionMessages) {
    auto table = sample_table();
    // First case: cells (0,0) and (2,0), plus the missing s1, leave c with only s3. Second case:
    // excluding c and d leaves s0 with only e. Both fall below two nodes.
    const struct {
        TableExclusions exclusions;
        bool criteria;
        std::string message;
    } cases[] = {
        {excluding({}, {}, {{0, 0}, {2, 0}}), true,
         "Cant construct graph for criterion 'c' from les than two nodes"},
        {excluding({}, {0, 1}, {}), false,
         "Cant construct graph for subject 's0' from les than two nodes"},
    };
    for (const auto& c : cases) {
        const Analysis analysis{table, c.exclusions};
        auto graphs =
            c.criteria ? analysis.collect_criteria_graphs() : analysis.collect_subjects_graphs();
        EXPECT_EQ(graphs.error(), c.message);
    }
    const TableExclusions none;
    // A missing column or row is reported when graphs are collected, but excluding criterion d
    // makes its absent column irrelevant.
    table.criterion_columns.erase("d");
    table.subject_rows.erase("s3");
    const Analysis plain{table, none};
    EXPECT_EQ(plain.collect_criteria_graphs().error(), "Can't load criteria data for 'd'");
    EXPECT_EQ(plain.collect_subjects_graphs().error(), "Can't load subject data for 's3'");
    const auto d_out = excluding({}, {1}, {});
    const Analysis without_d{table, d_out};
    EXPECT_TRUE(without_d.collect_criteria_graphs());
}

TEST(AnalysisOutputRecord, DefaultWeightsFlowNormsAndGraphs) {
    auto table = sample_table();
    const TableExclusions none;
    const Analysis analysis{table, none};
    engine::TableArgs args;
    args.by_criteria = true;
    // With by_criteria, defaults take criteria weights from the table (0, 0.5, 0) and subjects
    // weights of 1, and build only the criteria graphs.
    auto output = analysis.set_default_output(args);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->method, "unknown method");
    EXPECT_EQ(output->criteria_weights, (NamedValues{{"c", 0.0}, {"d", 0.5}, {"e", 0.0}}));
    EXPECT_EQ(output->subjects_weights.front(), (std::pair<std::string, double>{"s0", 1.0}));
    EXPECT_EQ(output->criteria_graphs.size(), 3u);
    EXPECT_TRUE(output->subjects_graphs.empty());
    EXPECT_EQ(output->saved_path, std::string());

    const auto d_out = excluding({}, {1}, {});
    const Analysis without_d{table, d_out};
    // Default initial criteria weights are 1 for each criterion not excluded, so d is absent.
    EXPECT_EQ(without_d.default_initial_criteria_weights(), (NamedValues{{"c", 1.0}, {"e", 1.0}}));
    args.flow_norm = 2.0;
    // A flow_norm argument gives every included criterion that norm. Without it the file's norms
    // are returned as given, even for the excluded d; with neither, the result is nullopt.
    EXPECT_EQ(without_d.set_criteria_flow_norm(args, {}), (FlowNormMap{{"c", 2.0}, {"e", 2.0}}));
    args.flow_norm.reset();
    EXPECT_EQ(without_d.set_criteria_flow_norm(args, {}), std::nullopt);
    TableFlowNorm file_norms;
    file_norms.criteria = FlowNormMap{{"d", 3.0}};
    EXPECT_EQ(without_d.set_criteria_flow_norm(args, file_norms), (FlowNormMap{{"d", 3.0}}));
}

TEST(AnalysisOutputRecord, NormalizeOnce) {
    AnalysisOutput output;
    output.criteria_input_weights = {{"a", 1}, {"b", -3}, {"c", 4}};
    // Normalization divides by the sum of absolute values: |1| + |-3| + |4| = 8 gives 0.125,
    // -0.375 and 0.5.
    output.normalize_criteria_weights();
    EXPECT_EQ(output.criteria_weights, (NamedValues{{"a", 0.125}, {"b", -0.375}, {"c", 0.5}}));
    // A second call after changing an input leaves the weights as they were, so normalization
    // happens once.
    output.criteria_input_weights[0].second = 9;
    output.normalize_criteria_weights();
    EXPECT_EQ(output.criteria_weights[0].second, 0.125);
    // All-zero inputs still mark the side normalized and keep the weights at zero.
    output.subjects_input_weights = {{"a", 0}, {"b", 0}};
    output.normalize_subjects_weights();
    EXPECT_TRUE(output.subjects_normalized);
    EXPECT_EQ(output.subjects_weights, (NamedValues{{"a", 0}, {"b", 0}}));
}

TEST(AnalysisOutputRecord, SetFromMaps) {
    AnalysisOutput output;
    output.criteria_input_weights = {{"a", 5}, {"b", 5}};
    // Log-map values become weights by exponent: exp(0) = 1 and exp(log 2) = 2. A name missing
    // from the map fails.
    ASSERT_TRUE(output.set_criteria_weights_from_log({{"a", 0.0}, {"b", std::log(2.0)}}));
    EXPECT_EQ(output.criteria_weights[0].second, 1.0);
    EXPECT_DOUBLE_EQ(output.criteria_weights[1].second, 2.0);
    EXPECT_EQ(output.set_criteria_weights_from_log({{"a", 0.0}}).error(), "Taking log_map value");
    output.subjects_input_weights = {{"s", 1}};
    output.subjects_weights = {{"s", 1}};
    EXPECT_EQ(output.set_subjects_weights_from_log({}).error(), "Key 's' not found in log_map");

    AnalysisOutput empty;
    // The hash setters fail on an empty record by naming the uninitialised vector, and fail on a
    // key that is not among the record's names.
    const struct {
        tl::expected<void, std::string> result;
        std::string message;
    } cases[] = {
        {empty.set_criteria_weights_from_hash({}),
         "Vec 'output.criteria_weights' is empty. You should initialize it"},
        {empty.set_subjects_weights_from_hash({}),
         "Vec 'output.subjects_weights' is empty. You should initialize it"},
        {empty.set_criteria_potentials_from_hash({}),
         "Vec 'output.criteria_potentials' is empty. You should initialize it"},
        {empty.set_subjects_potentials_from_hash({}),
         "Vec 'output.subjects_potentials' is empty. You should initialize it"},
        {output.set_criteria_weights_from_hash({{"x", 1}}), "Taking (criteria) map value"},
        {output.set_subjects_weights_from_hash({{"x", 1}}), "Taking (subjects) map value"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.error(), c.message);
}

TEST(AnalysisOutputRecord, GraphsWithoutNodes) {
    AnalysisOutput output;
    // An empty graph map passes; any graph without nodes fails with its name.
    EXPECT_TRUE(output.test_criteria_graphs_existence());
    output.criteria_graphs["b"] = engine::Graph{};
    output.subjects_graphs["s"] = engine::Graph{};
    EXPECT_EQ(output.test_criteria_graphs_existence().error(),
              "Graph of criterion 'b' has no nodes");
    EXPECT_EQ(output.test_subjects_graphs_existence().error(), "Graph of subject 's' has no nodes");
}

TEST(AnalysisOutputRecord, StretchPotentials) {
    // Stretching maps the minimum to the range start and the maximum to its end linearly, so 1, 3,
    // 2 over [0, 10] become 0, 10, 5. A single value has no spread and gives NaN; an empty list
    // fails.
    auto stretched = AnalysisOutput::stretch_potentials({{"a", 1}, {"b", 3}, {"c", 2}}, {0, 10});
    EXPECT_EQ(*stretched, (NamedValues{{"a", 0}, {"b", 10}, {"c", 5}}));
    EXPECT_TRUE(std::isnan(AnalysisOutput::stretch_potentials({{"a", 1}}, {0, 1})->front().second));
    EXPECT_EQ(AnalysisOutput::stretch_potentials({}, {0, 1}).error(), "Taking min potentials");
}

// --- weight reports --------------------------------------------------------------------------

TEST(WeightReports, WeightTableSortsInPlaceNotANumberLast) {
    // Sorting from the largest puts c and d, tied at 0.5, first in their given order. It rounds e
    // to -0.0000 and sends NaN last, and the record's own vector is left sorted.
    AnalysisOutput output;
    output.criteria_weights = {
        {"a", 0.123456}, {"b", NAN}, {"c", 0.5}, {"d", 0.5}, {"e", -0.00004}};
    engine::TableArgs args;
    args.cosmetics.sort_output = true;
    my::StringSink sink;
    print_criteria_weights(output, args, sink);
    EXPECT_EQ(sink.text(),
              "\n  Criteria weights:\n"
              "     criterion    weight\n"
              "     ---------   -------\n"
              "             c    0.5000\n"
              "             d    0.5000\n"
              "             a    0.1235\n"
              "             e   -0.0000\n"
              "             b       NaN\n");
    EXPECT_EQ(output.criteria_weights.front().first, "c");

    // reverse_sort_output on an empty subjects list prints only the title and headers.
    args.cosmetics.sort_output = false;
    args.cosmetics.reverse_sort_output = true;
    my::StringSink subjects;
    print_subjects_weights(output, args, subjects);
    EXPECT_EQ(subjects.text(),
              "\n  Subjects weights:\n       subject    weight\n       -------   -------\n");
}

TEST(WeightReports, PotentialsKeepTheirPositionWhenSorted) {
    AnalysisOutput output;
    // Four potentials but three weights, so longname12 has no weight and is dropped. Sorted rows
    // keep their original idx, with NaN last.
    output.subjects_potentials = {{"a", 1}, {"b", NAN}, {"c", 3}, {"longname12", 2}};
    output.subjects_weights = {{"a", 0.1}, {"b", 0.2}, {"c", 0.3}};
    engine::TableArgs args;
    args.cosmetics.sort_output = true;
    my::StringSink sink;
    ASSERT_TRUE(print_subjects_potentials_and_weights(output, args, sink));
    EXPECT_EQ(sink.text(),
              "    idx     subj  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      3        c     3.0000    0.3000\n"
              "      1        a     1.0000    0.1000\n"
              "      2        b        NaN    0.2000\n");
    // With an xrange, an empty potential list fails in the stretch before anything reaches the
    // sink.
    args.cosmetics.xrange = engine::Range{0, 1};
    output.criteria_potentials.clear();
    my::StringSink nothing;
    EXPECT_EQ(print_criteria_potentials_and_weights(output, args, nothing).error(),
              "Taking min potentials");
    EXPECT_EQ(nothing.text(), "");
}

TEST(WeightReports, IterationReport) {
    // 49 is max_step - 1, so it shows as 50/50 with the warning; 48 is shown as stored, with the
    // error bound.
    const struct {
        std::size_t step;
        std::string text;
    } cases[] = {
        {49, "  step: 50/50\n\n  [Warning] Max step achieved: 50\n  Try to reduce a base.\n\n"},
        {48, "  step: 48/50\n  err < 1e-10\n"},
    };
    for (const auto& c : cases) {
        AnalysisOutput output;
        output.iterations = {c.step, 50, 1e-10};
        my::StringSink sink;
        print_error(output, sink);
        EXPECT_EQ(sink.text(), c.text);
    }
}

TEST(WeightReports, FlowNormWarnings) {
    const std::string warning =
        "```\n\n  [WARNING]\n  Criteria flow normalized? TRUE!\n  Consider NOT to use criteria "
        "weights\n  if not necessary.\n\n```\n";
    AnalysisOutput output;
    // Weights of 1 and -1 count as one, so no warning; changing one to 0.5 triggers it. An empty
    // criteria map silences the criteria warning, while the subjects check still warns with an
    // empty map.
    output.criteria_input_weights = {{"a", 1}, {"b", -1}};
    output.subjects_input_weights = {{"s", 0.5}};
    const FlowNorms some = FlowNormMap{{"a", 2.0}};
    const FlowNorms empty = FlowNormMap{};
    my::StringSink ones;
    warnings_criteria_flow_norm_with_weights(output, some, ones);
    EXPECT_EQ(ones.text(), "");
    output.criteria_input_weights[0].second = 0.5;
    my::StringSink half;
    warnings_criteria_flow_norm_with_weights(output, some, half);
    EXPECT_EQ(half.text(), warning);
    my::StringSink criteria_empty;
    warnings_criteria_flow_norm_with_weights(output, empty, criteria_empty);
    EXPECT_EQ(criteria_empty.text(), "");
    my::StringSink subjects_empty;
    warnings_subjects_flow_norm_with_weights(output, empty, subjects_empty);
    EXPECT_EQ(subjects_empty.text(),
              "```\n\n  [WARNING]\n  Subjects flow normalized? TRUE!\n  Consider NOT to use "
              "subjects weights\n  if not necessary.\n\n```\n");
}

TEST(WeightReports, ExclusionsInDeclarationOrder) {
    auto table = sample_table();
    // Subjects print in table order whatever order the set was written in, so {2, 0} prints as
    // s0,s2. Cells sort by pair, so (1,0) precedes (3,2).
    const TableExclusions exclusions{
        .subjects = {2, 0}, .criteria = {1}, .cells = {{3, 2}, {1, 0}}};
    my::StringSink sink;
    display_exclusions(Analysis{table, exclusions}, sink);
    EXPECT_EQ(sink.text(),
              "  Excluded subjects: s0,s2\n  Excluded criteria: d\n  Excluded cells: (s1,c), "
              "(s3,e)\n\n");
    // With nothing excluded, only the closing blank line is emitted.
    const TableExclusions nothing;
    my::StringSink none;
    display_exclusions(Analysis{table, nothing}, none);
    EXPECT_EQ(none.text(), "\n");
}

// --- methods -----------------------------------------------------------------------------------

// A method run over `data` without exclusions: the arguments with the one flag `method` set,
// the record set_default_output gives for them, and a sink for the reports.
struct MethodRun {
    // Members initialise in declaration order. table comes before analysis, which refers to table
    // and none, and args comes before output and cosmetics, which are derived from it.
    MethodRun(TableData data, bool engine::TableArgs::*method)
        : table(std::move(data)), args(with(method)), output(analysis.set_default_output(args)) {}

    // Sets exactly the one flag named by the pointer to member; all others keep their defaults.
    static engine::TableArgs with(bool engine::TableArgs::*method) {
        engine::TableArgs flagged;
        flagged.*method = true;
        return flagged;
    }

    TableData table;
    TableExclusions none;
    Analysis analysis{table, none};
    engine::TableArgs args;
    tl::expected<AnalysisOutput, std::string> output;
    engine::GraphCosmetics cosmetics = graph_cosmetics(args.cosmetics);
    my::StringSink sink;
};

TEST(Methods, StepsNameWhatTheRecordLacks) {
    MethodRun run(sample_table(), &engine::TableArgs::duality_by_criteria);
    ASSERT_TRUE(run.output);
    // Dropping e's weight makes the criteria step fail naming e; erasing s1's graph does the same
    // for the subjects step.
    run.output->criteria_weights.pop_back();
    EXPECT_EQ(
        by_criteria_step(run.analysis, run.cosmetics, std::nullopt, run.args, *run.output, run.sink)
            .error(),
        "Expecting weight of criterion 'e': Called from 'analysis.by_criteria_step()'");
    run.output->subjects_graphs.erase("s1");
    EXPECT_EQ(
        by_subjects_step(run.analysis, run.cosmetics, std::nullopt, run.args, *run.output, run.sink)
            .error(),
        "Expecting subject graph for 's1': Called from 'analysis.by_subjects_step()'");
}

// Three criteria over four subjects, every cell filled.
TableData full_table() {
    // Only columns are filled and subject_rows stays empty, yet the by_criteria runs below succeed
    // with that.
    TableData table;
    table.name = "Full";
    for (std::size_t i = 0; i < 4; ++i) table.subjects.push_back({"s" + std::to_string(i), i});
    table.criteria = {{"p", 0}, {"q", 1}, {"r", 2}};
    table.criterion_columns = {
        {"p", {1.0, 2.0, 3.0, 4.0}}, {"q", {2.0, 4.0, 6.0, 8.0}}, {"r", {1.0, 1.0, 2.0, 2.0}}};
    return table;
}

TEST(Methods, JoinedGraphOfAFullTable) {
    MethodRun run(full_table(), &engine::TableArgs::by_criteria);
    ASSERT_TRUE(run.output);
    // Set by hand because the default record says unknown method; the name appears in the project
    // header.
    run.output->method = "by criteria";
    ASSERT_TRUE(by_criteria_step(run.analysis, run.cosmetics, std::nullopt, run.args, *run.output,
                                 run.sink));
    EXPECT_EQ(run.sink.text(),
              "\n  -----------------------------------\n  Project: Full (by criteria)\n  "
              "Criteria: p+q+r.\n  -----------------------------------\n"
              "    idx     subj  potential   weights\n"
              "    ---   ------  ---------   -------\n"
              "      1       s0    -1.6667    0.1119\n"
              "      2       s1    -0.6667    0.1678\n"
              "      3       s2     0.6667    0.2881\n"
              "      4       s3     1.6667    0.4322\n");
    // The single step reads the criteria graphs but leaves them in the record.
    EXPECT_EQ(run.output->criteria_graphs.size(), 3u);
}

TEST(Methods, TheOneStepOfByCriteriaTakesTheGraphsItJoins) {
    MethodRun run(full_table(), &engine::TableArgs::by_criteria);
    ASSERT_TRUE(run.output);
    ASSERT_TRUE(perform_by_criteria(run.analysis, run.cosmetics, std::nullopt, run.args,
                                    *run.output, run.sink));
    // perform_by_criteria, by contrast, leaves criteria_graphs empty afterwards; s3's weight
    // matches the 0.4322 printed by the step above.
    EXPECT_TRUE(run.output->criteria_graphs.empty());
    ASSERT_EQ(run.output->subjects_weights.size(), 4u);
    EXPECT_EQ(my::round_to(run.output->subjects_weights[3].second, 4), 0.4322);
}

TEST(Methods, SelfDualityNeedsTheSameNames) {
    MethodRun run(sample_table(), &engine::TableArgs::self_duality);
    ASSERT_TRUE(run.output);
    // Criteria c, d, e and subjects s0..s3 differ, so self-duality fails and the sink lists both
    // name sets.
    EXPECT_EQ(perform_self_duality(run.analysis, run.cosmetics, std::nullopt, run.args, *run.output,
                                   run.sink)
                  .error(),
              "Criteria names and subject names must be the same.");
    EXPECT_EQ(run.sink.text(),
              "\n  [Warning] Unable to perform duality.\n"
              "  crit_names = [\"c\", \"d\", \"e\"]\n  subj_names = [\"s0\", \"s1\", \"s2\", "
              "\"s3\"]\n\n");
}

}  // namespace
}  // namespace table
