// printf-style formatting that always uses the C locale (full stop as decimal point), whatever
// locale the application has set for the process.
#pragma once

#include <string>

namespace quilmor {

// Formats like snprintf in the "C" locale and answers the whole text, however long.
std::string c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text to `out`.
void c_append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace quilmor
