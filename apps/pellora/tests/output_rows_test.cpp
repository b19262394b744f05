#include "pellora/output_rows.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Part = Place::Part;

std::vector<std::string> texts_of(const OutputRows& rows) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at < rows.size(); ++at) found.emplace_back(rows.bytes(at));
    return found;
}

// What the rows show of a selection: the selected bytes of each row, and a line feed for each
// selected line break.
std::string highlighted(const OutputRows& rows, const Selection& selection) {
    std::string shown;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Selection::InRow part = selection.in_row(rows, at);
        shown += std::string(rows.bytes(at).substr(part.from, part.to - part.from));
        if (part.line_break) shown += '\n';
    }
    return shown;
}

// Standard output, a separator row when there is standard error, then standard error; a
// line wider than the columns goes on in the rows under it.
TEST(OutputRows, RowsOfBothOutputs) {
    struct Case {
        std::string out;
        std::string err;
        std::size_t columns;
        std::vector<std::string> rows;
        std::vector<bool> ends_line;
    };
    const Case cases[] = {
        {"one\nlonger", "e1", 4, {"one", "long", "er", "", "e1"}, {true, false, true, true, true}},
        {"one\nlonger", "", 4, {"one", "long", "er"}, {true, false, true}},
        {"", "", 4, {""}, {true}},
        {"ab\n", "abcdefgh", 4, {"ab", "", "", "abcd", "efgh"}, {true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        const TextLines out(c.out);
        const TextLines err(c.err);
        const OutputRows rows(out, err, c.columns);
        EXPECT_EQ(texts_of(rows), c.rows) << c.out << " / " << c.err;
        for (std::size_t at = 0; at < rows.size(); ++at) {
            EXPECT_EQ(rows.ends_line(at), c.ends_line.at(at)) << c.out << ", row " << at;
            const auto [first, last] = rows.rows_of(rows.span(at));
            EXPECT_EQ(first, at);
            EXPECT_EQ(last, at);
        }
    }
}

// The copy of the bytes between two places: a line cut into rows is one line again, and the
// two outputs are apart by an empty line.
TEST(OutputRows, TheCopyIsTheTextAsPrinted) {
    const TextLines out("one\nlonger");
    const TextLines err("e1\ne2");
    struct Case {
        Span span;
        std::string text;
    };
    const Case cases[] = {
        {{{Part::out, 0, 1}, {Part::out, 1, 3}}, "ne\nlon"},
        {{{Part::out, 1, 2}, {Part::err, 0, 1}}, "nger\n\ne"},
        {{{Part::out, 1, 6}, {Part::separator}}, "\n"},
        {{{Part::separator}, {Part::err, 1, 2}}, "\ne1\ne2"},
        {{{Part::out, 0, 0}, {Part::err, 1, 2}}, "one\nlonger\n\ne1\ne2"},
        {{{Part::out, 1, 2}, {Part::out, 1, 2}}, ""},
    };
    for (const std::size_t columns : {2UL, 4UL, 100UL}) {
        const OutputRows rows(out, err, columns);
        for (const Case& c : cases) EXPECT_EQ(rows.text(c.span), c.text) << columns;
    }
}

// A selection holds the bytes chosen at any width: chosen between two places (the mouse) or
// as whole rows (the keys) at one width, it copies the same text at every other width, and
// the rows show exactly that text selected.
TEST(Selection, KeepsItsBytesWhenTheRowsWrapAgain) {
    std::string long_line;
    for (int token = 0; token < 300; ++token) {
        long_line += '<';
        long_line += std::to_string(token);
        long_line += '>';
    }
    const TextLines out("head\n" + long_line + "\ntail");
    const TextLines err("err 1\nerr 2");
    struct Case {
        Place anchor;
        Place cursor;
        std::string text;
    };
    const Case cases[] = {
        {{Part::out, 1, 10}, {Part::out, 1, 95}, long_line.substr(10, 85)},
        {{Part::out, 1, 95}, {Part::out, 1, 10}, long_line.substr(10, 85)},
        {{Part::out, 0, 2}, {Part::out, 2, 1}, "ad\n" + long_line + "\nt"},
        {{Part::out, 2, 3}, {Part::err, 0, 3}, "l\n\nerr"},
        {{Part::out, 1, 4}, {Part::out, 1, 4}, ""},
    };
    for (const Case& c : cases) {
        Selection selection;
        selection.move_to({c.anchor, c.anchor}, false);
        selection.move_to({c.cursor, c.cursor}, true);
        for (const std::size_t columns : {7UL, 30UL, 2UL, 7UL, 5000UL}) {
            const OutputRows rows(out, err, columns);
            EXPECT_EQ(selection.text(rows), c.text) << columns;
            EXPECT_EQ(highlighted(rows, selection), c.text) << columns;
        }
    }

    // Rows 2 to 4 of the long line at 7 columns, whole.
    Selection rows_chosen;
    {
        const OutputRows rows(out, err, 7);
        rows_chosen.move_to(rows.span(2), false);
        rows_chosen.move_to(rows.span(4), true);
    }
    for (const std::size_t columns : {7UL, 30UL, 2UL, 5000UL}) {
        const OutputRows rows(out, err, columns);
        EXPECT_EQ(rows_chosen.text(rows), long_line.substr(7, 21)) << columns;
        EXPECT_EQ(highlighted(rows, rows_chosen), long_line.substr(7, 21)) << columns;
    }
    rows_chosen.clear();
    EXPECT_FALSE(rows_chosen.active());
    EXPECT_TRUE(rows_chosen.bytes().empty());
}

// A new width keeps the place at the top: the first byte of the top row while the view is
// not scrolled since, whatever the widths between, so the top row comes back with its width;
// once the view is scrolled, the first byte of the row it shows.
TEST(ReadingPlace, TheTopRowKeepsItsPlace) {
    std::string text;
    for (int line = 0; line < 20; ++line)
        text += std::string(50, static_cast<char>('a' + line)) + "\n";
    const TextLines out(text);
    const TextLines err;
    ReadingPlace reading;
    // Row 7 at 20 columns: the third line's bytes from 20.
    auto rows = std::make_unique<OutputRows>(out, err, 20);
    const Place top = reading.top(*rows, 7);
    EXPECT_EQ(top, (Place{Part::out, 2, 20}));
    std::size_t value = 7;
    for (const std::size_t columns : {8UL, 50UL, 3UL, 20UL}) {
        auto next = std::make_unique<OutputRows>(out, err, columns);
        EXPECT_EQ(reading.top(*rows, value), top) << columns;
        value = next->row_of(top);
        reading.keep(top, value);
        EXPECT_EQ(next->span(value).begin.line, 2U) << columns;
        rows = std::move(next);
    }
    EXPECT_EQ(value, 7U);
    // Scrolled to row 10 at 20 columns: the fourth line's bytes from 20.
    EXPECT_EQ(reading.top(*rows, 10), (Place{Part::out, 3, 20}));
}

}  // namespace
}  // namespace pellora
