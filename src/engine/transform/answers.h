// Typed answers of the transformation prompts read as numbers, in the C locale whatever the
// process locale, and the prompts' own texts.
#pragma once

#include <string_view>

namespace quilmor {

// The text every transformation prompt proposes.
inline constexpr char proposed_answer[] = "0";

// An integer answer: leading white space skipped, optional sign, the digits that follow; the
// rest is ignored. Text without leading digits (the empty answer of Cancel included) reads as 0.
// Values beyond the range of long long are clamped to it.
long long read_integer_answer(std::string_view answer);

// A real answer: the longest leading decimal number ("." as decimal point, optional exponent);
// the rest is ignored. Text without a leading number reads as 0. No "inf", "nan" or hexadecimal;
// magnitudes beyond the double range read as plus or minus infinity.
double read_real_answer(std::string_view answer);

} // namespace quilmor
