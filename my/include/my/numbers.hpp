// Number text: how every report, file and message of the system reads and writes reals.
//
// One module so that no writer formats a real by hand: rounding half away from zero,
// the plain number text (shortest round-trip decimal, never an exponent), fixed decimals,
// the exponent form, the debug forms of reals and texts used in messages, padding by
// characters on either side, and the real-number syntax of every reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace my {

// x rounded to `decimals` decimals: multiplied by 10^decimals, rounded half away from zero,
// divided again. Up to 4 decimals the product rounded is x's exact one, whatever precision
// long double has; beyond, it is taken in long double. A negative value that rounds to zero
// stays negative zero.
double round_to(double x, int decimals);

// The shortest decimal text that reads back as the same 64-bit real, without exponent:
// 2 → "2", 0.1 → "0.1", 1e21 → "1000000000000000000000", -0.0 → "-0";
// special values "NaN", "inf", "-inf".
std::string plain_number(double x);

// x with exactly `decimals` decimals (ties to even on the binary value, as printf does);
// special values "NaN", "inf", "-inf".
std::string fixed(double x, int decimals);

// fixed(x, decimals) right-aligned in `width` characters, appended to `out`: a row of a
// large report is built in one text without a text per column.
void append_fixed(std::string& out, double x, int decimals, std::size_t width);

// x rounded half away from zero to `decimals` decimals and written with exactly that many,
// right-aligned in `width` characters, appended to `out`: the form of the rounded numbers of
// the largest reports. Up to 4 decimals the text is the exact rounding of the double's own
// value at every magnitude (15559096507495 → "15559096507495.0000", where round_to's
// quotient is no longer the double nearest the rounded value); a negative value that rounds
// to zero keeps its minus sign. More decimals, NaN and the infinities are written as
// append_fixed writes round_to(x, decimals).
void append_rounded(std::string& out, double x, int decimals, std::size_t width);

// The debug form of a real: shortest round-trip text that always shows it is a real:
// 4 → "4.0", 0.1 → "0.1", 0.00001 → "1e-5", 1e16 → "1e16", -0.0 → "-0.0";
// exponent form when the magnitude is below 1e-4 (but not zero) or at least 1e16.
std::string debug_real(double x);

// x in exponent form: the shortest mantissa that reads back as x, "e", the exponent without
// plus sign or leading zeros (1e-10, 2.5e3, 0e0); special values "NaN", "inf", "-inf".
std::string exponent_number(double x);

// The debug form of a text: in double quotes, with \" \\ \n \r \t \0 escaped, every other
// character of the Unicode categories Cc, Cf, Zl, Zp and Zs (but the plain blank) and every
// unassigned code point written as \u{hex}, and each byte that is not part of well-formed
// UTF-8 as \xHH.
std::string debug_text(std::string_view text);

// `text` right-aligned in `width` characters (Unicode code points); never cut.
std::string pad_left(std::string_view text, std::size_t width);

// pad_left(text, width) appended to `out`.
void append_padded(std::string& out, std::string_view text, std::size_t width);

// `text` left-aligned in `width` characters (Unicode code points); never cut.
std::string pad_right(std::string_view text, std::size_t width);

// Reads a real in the system's syntax: an optional sign, then digits with an optional
// decimal point and fraction (at least one digit) and an optional exponent (e or E, an
// optional sign, at least one digit), or "inf", "infinity", "nan" in any case. No white
// space anywhere. Values beyond the range of a 64-bit real become infinity or zero.
// Returns nothing when the text does not follow the syntax.
std::optional<double> parse_real(std::string_view text);

}  // namespace my
