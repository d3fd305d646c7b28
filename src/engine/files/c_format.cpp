// C-locale formatting through a per-thread locale switch (uselocale), so printf's exact
// conversions are kept without depending on the process locale.
#include "files/c_format.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace quilmor {

namespace {

locale_t c_locale()
{
    // Made on the first call and then shared by all threads; C++ guarantees that this
    // initialisation runs once even when threads race to it.
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

void append_v(std::string& out, const char* format, va_list args)
{
    // Switches the calling thread only; the locale it had is put back at the end.
    locale_t previous = ::uselocale(c_locale());
    char small[256];
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    // n leaves out the terminating null: 255 characters still fit, 256 take the second pass. A
    // negative n (a conversion error) appends nothing.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        size_t start = out.size();
        // One extra place for the null that vsnprintf writes, cut off again afterwards.
        out.resize(start + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, again);
        out.resize(start + static_cast<size_t>(n));
    }
    va_end(again);
    ::uselocale(previous);
}

} // namespace

std::string c_format(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    append_v(out, format, args);
    va_end(args);
    return out;
}

void c_append(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    append_v(out, format, args);
    va_end(args);
}

void append_fixed(std::string& out, int width, int precision, double value)
{
    // Not-a-number is tested before the sign, since `value > 0` is false for it and would give
    // "-inf".
    if (std::isfinite(value))
        c_append(out, "%*.*f", width, precision, value);
    else if (std::isnan(value))
        c_append(out, "%*s", width, "nan");
    else
        c_append(out, "%*s", width, value > 0 ? "inf" : "-inf");
}

} // namespace quilmor
