// The shortest decimal text that reads back to a double, byte for byte the text std::to_chars
// writes without a format or a precision, made without its general conversion for the values
// that most series hold: those of at most 15 significant digits.
#pragma once

#include <cstddef>

namespace quilmor {

// The bytes write_shortest_decimal may write at `out`: its text (at most 24) and scratch beyond.
inline constexpr std::size_t shortest_decimal_room = 32;

// Writes at `out`, which has shortest_decimal_room bytes, the text std::to_chars(out, end,
// value) writes, and answers the end of it; the bytes after the end are left undefined.
//
// A value v that is the nearest double to a decimal d of at most 15 significant digits (a
// normal number, found as round(v * 10^p) checked by one correctly rounded product or quotient
// with an exact power of ten) has d's digits as its shortest digits: two such decimals near the
// same double would both be its 15-digit rounding (any 15-digit decimal comes back from its
// nearest double unchanged), so they are one. Those digits are laid out in fixed notation when
// that is not longer than scientific, as std::to_chars does; a fixed integer is written so only
// below 2^53, where it is the double's exact value. Every other value, zeros, infinities and
// not-a-numbers included, goes through std::to_chars.
char* write_shortest_decimal(char* out, double value);

} // namespace quilmor
