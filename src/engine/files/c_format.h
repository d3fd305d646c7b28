// printf-style formatting that always uses the C locale (full stop as decimal point), whatever
// locale the application has set for the process.
#pragma once

#include <string>

namespace quilmor {

// Formats like snprintf in the "C" locale and answers the whole text, however long.
std::string c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text to `out`.
void c_append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends "%<width>.<precision>f" of `value`, with a fixed spelling of what is not a finite
// number ("inf", "-inf", "nan", right-aligned in the width; the C library's own varies and gives
// a sign to a not-a-number).
void append_fixed(std::string& out, int width, int precision, double value);

} // namespace quilmor
