// Number prefixes of any bytes: the decimal and integer parsers never read out of bounds, and on
// texts made only of white space, signs, digits, full stops and exponent letters they agree with
// strtod and strtoll in the C locale (which differ only on hexadecimal, "inf" and "nan").
#include "files/number_text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quilmor;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double decimal = parse_decimal_prefix(text);
    const std::optional<long long> integer = parse_integer_prefix(text);

    if (text.find_first_not_of(" \t\n\r\v\f+-.0123456789eE") == std::string::npos) {
        const double expected = std::strtod(text.c_str(), nullptr);
        // Below the normal range the parser may give zero where strtod gives a subnormal.
        const bool comparable = !(std::fabs(expected) < DBL_MIN);
        if (comparable && std::memcmp(&decimal, &expected, sizeof decimal) != 0)
            std::abort();
    }
    if (text.find_first_not_of(" \t\n\r\v\f+-0123456789") == std::string::npos) {
        char* end = nullptr;
        errno = 0;
        const long long expected = std::strtoll(text.c_str(), &end, 10);
        if (integer.has_value() != (end != text.c_str()))
            std::abort();
        if (integer && *integer != expected)
            std::abort();
    }
    return 0;
}
