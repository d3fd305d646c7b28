// Reading numbers at the start of a text, in the C locale whatever the process locale: the
// conversions by which series files, settings and typed answers become numbers.
#pragma once

#include <optional>
#include <string_view>

namespace quilmor {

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
