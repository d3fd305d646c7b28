// Reading numbers at the start of a text, in the C locale whatever the process locale: the
// conversions by which series files, settings and typed answers become numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quilmor {

// Integers up to 2^53 and powers of ten up to 10^22 are doubles exactly: the quotient or
// product of two of them, rounded once, is the nearest double to the exact result.
inline constexpr std::uint64_t exact_integer_limit = std::uint64_t{1} << 53;
inline constexpr std::array<double, 23> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of the longest prefix of `text` that forms a decimal number: optional leading
// white space (blank, tab, LF, CR, vertical tab, form feed), optional sign, digits with an optional
// full stop (at least one digit), optional exponent (E or e, optional sign, digits). What follows
// is ignored. No hexadecimal and no "inf" or "nan" words. 0 when no prefix forms a number.
// Magnitudes beyond the double range give plus or minus infinity; below it, a signed zero.
double parse_decimal_prefix(std::string_view text);

// The value of the integer at the start of `text`: optional leading white space as above,
// optional sign, decimal digits. Empty when there are no digits; values beyond the range of
// long long are clamped to it.
std::optional<long long> parse_integer_prefix(std::string_view text);

} // namespace quilmor
