// The size of a run's graphs, counted before they are built, the least memory they hold, and
// the refusal of a run that clearly cannot have it.
#include "table/run_memory.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace table {
namespace {

// Subjects s0..s4 by criteria c0..c2: c0 holds 1, 3, *, 4, 2; c1 has every value; c2 only
// those of s0 and s3.
TableData sample_table() {
    TableData table;
    for (std::size_t s = 0; s < 5; ++s) table.subjects.push_back({fmt::format("s{}", s), s});
    for (std::size_t c = 0; c < 3; ++c) table.criteria.push_back({fmt::format("c{}", c), c});
    table.criterion_columns = {{"c0", {1.0, 3.0, std::nullopt, 4.0, 2.0}},
                               {"c1", {5.0, 6.0, 7.0, 8.0, 9.0}},
                               {"c2", {1.0, std::nullopt, std::nullopt, 2.0, std::nullopt}}};
    for (std::size_t s = 0; s < 5; ++s) {
        Values row;
        for (const auto& criterion : table.criteria) {
            row.push_back(table.criterion_columns.at(criterion.name)[s]);
        }
        table.subject_rows[table.subjects[s].name] = row;
    }
    return table;
}

engine::TableArgs method(bool by_criteria, bool by_subjects) {
    engine::TableArgs args;
    args.by_criteria = by_criteria;
    args.by_subjects = by_subjects;
    return args;
}

TEST(RunSize, CountsThePairsOfValuesOfTheGraphsTheMethodBuilds) {
    const TableData table = sample_table();
    TableExclusions exclusions;
    // By hand: criterion graphs 6 + 10 + 1 arcs (4, 5 and 2 values); subject graphs 3, 1, 0,
    // 3 and 1 arcs (3, 2, 1, 3 and 2 values in the rows).
    struct Case {
        const char* name;
        engine::TableArgs args;
        TableExclusions exclusions;
        RunSize size;
    };
    TableExclusions without_s3_and_c1;
    without_s3_and_c1.subjects = {3};
    without_s3_and_c1.criteria = {1};
    TableExclusions without_a_cell;
    without_a_cell.cells = {{0, 0}};
    const Case cases[] = {
        {"by criteria", method(true, false), {}, {5, 3, 17, 0}},
        {"by subjects", method(false, true), {}, {5, 3, 0, 8}},
        {"alternating", method(false, false), {}, {5, 3, 17, 8}},
        // c0 keeps 1, 3, 2 and c2 only 1; with c1 out, s0 keeps 1 and 1, s1 and s4 one value.
        {"exclusions", method(false, false), without_s3_and_c1, {4, 2, 3, 1}},
        // c0 keeps 3, 4, 2; s0 keeps 5, 1.
        {"an excluded cell", method(false, false), without_a_cell, {5, 3, 14, 6}},
    };
    for (const auto& c : cases) {
        const Analysis analysis{table, c.exclusions};
        const RunSize size = run_size(analysis, c.args);
        EXPECT_EQ(size.subjects, c.size.subjects) << c.name;
        EXPECT_EQ(size.criteria, c.size.criteria) << c.name;
        EXPECT_EQ(size.criteria_arcs, c.size.criteria_arcs) << c.name;
        EXPECT_EQ(size.subjects_arcs, c.size.subjects_arcs) << c.name;
    }
}

TEST(LeastMemory, TheJoinedGraphWithTheSolversCopyAndWhatTheRecordKeeps) {
    // An arc is 32 bytes in a graph (three 8-byte indices and a real) and 16 in the solver's
    // form (two 4-byte indices and a real); the figures are worked out by hand from those.
    struct Case {
        RunSize size;
        std::uint64_t resident;
        std::uint64_t address_space;
    };
    const Case cases[] = {
        // One kind: joined and solver's copy; the sources stand while the joined list is
        // reserved.
        {{1000, 50, 1'000'000, 0}, 48'000'000, 64'000'000},
        {{1000, 50, 0, 2'000'000}, 96'000'000, 128'000'000},
        // Both kinds kept for the alternation, the larger joined: 3 million arcs with their
        // solver's copy (144 MB) besides the 4 million arcs of the sources (128 MB).
        {{1000, 50, 1'000'000, 3'000'000}, 272'000'000, 272'000'000},
    };
    for (const auto& c : cases) {
        const MemoryNeed need = least_memory(c.size);
        EXPECT_EQ(need.resident, c.resident);
        EXPECT_EQ(need.address_space, c.address_space);
    }
}

TEST(CheckMemory, RefusesOnlyARunOverTheRoom) {
    const RunSize size{3, 8000, 0, 95'988'000};
    const std::string message =
        "not enough memory for the 95988000 arcs of this run: 3 subjects × 8000 criteria";
    EXPECT_EQ(not_enough_memory(size), message);
    // The joined arcs with the solver's copy (48 bytes an arc), and while the joined list is
    // reserved the sources as well (64 bytes an arc).
    const std::uint64_t resident = 4'607'424'000;
    const std::uint64_t reserved = 6'143'232'000;
    struct Case {
        const char* name;
        my::MemoryRoom room;
        bool refused;
    };
    const Case cases[] = {
        {"nothing known", {}, false},
        {"system short", {resident - 1, std::nullopt}, true},
        {"system enough", {resident, std::nullopt}, false},
        {"address space short", {std::nullopt, reserved - 1}, true},
        {"address space enough", {std::nullopt, reserved}, false},
        {"both enough", {resident, reserved}, false},
        {"one of them short", {resident * 10, reserved / 2}, true},
    };
    for (const auto& c : cases) {
        const auto checked = check_memory(size, c.room);
        EXPECT_EQ(!checked, c.refused) << c.name;
        if (!checked) {
            EXPECT_EQ(checked.error(), message) << c.name;
        }
    }
}

}  // namespace
}  // namespace table
