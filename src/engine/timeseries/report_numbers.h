// How the reports of the time-series analyses write their numbers: in the C locale, and a value
// that is not defined (not a number, an infinity) in words, never as a number.
#pragma once

#include <string>

namespace quilmor {

// "%.6g" of a finite value, else "non definito".
void append_report_number(std::string& out, double value);

// A table column 12 characters wide: "%12.6f", or "n.d." right-aligned when not finite.
void append_report_column(std::string& out, double value);

// A probability column 12 characters wide: "%12.6g", or "n.d." when not finite.
void append_report_probability(std::string& out, double value);

} // namespace quilmor
