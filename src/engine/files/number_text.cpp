// Decimal prefixes are scanned here and only the validated prefix is handed to std::from_chars,
// which alone would accept "inf", "nan" and (in some modes) hexadecimal.
#include "files/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quilmor {

namespace {

// The white space of the C conversions (isspace in the C locale), line feed included.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Moves `p` past the white space and the sign that may lead a number; answers whether the sign
// was "-".
bool skip_blanks_and_sign(const char*& p, const char* end)
{
    while (p != end && is_blank(*p))
        ++p;
    if (p == end || (*p != '+' && *p != '-'))
        return false;
    return *p++ == '-';
}

} // namespace

double parse_decimal_prefix(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = skip_blanks_and_sign(p, end);
    const char* const digits = p;

    // Decimal scale of the first significant digit, to tell an overflow from an underflow.
    long long scale = 0;
    bool significant = false;
    int mantissa_digits = 0;
    // The digits as an integer while it stays below 10^19, and how many follow the point.
    std::uint64_t mantissa = 0;
    int fraction_digits = 0;
    while (p != end && is_digit(*p)) {
        if (*p != '0')
            significant = true;
        if (significant)
            ++scale;
        ++mantissa_digits;
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && is_digit(*p)) {
            if (*p != '0')
                significant = true;
            else if (!significant)
                --scale;
            ++mantissa_digits;
            ++fraction_digits;
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
    }
    if (mantissa_digits == 0)
        return 0.0;
    const bool exponent_follows = p != end && (*p == 'e' || *p == 'E');
    // Without an exponent, the digits of a value exact in a double over a power of ten exact in
    // one: their quotient, rounded once, is the nearest double, what std::from_chars gives, at a
    // fraction of its cost.
    if (!exponent_follows && mantissa_digits <= 19 && mantissa <= exact_integer_limit &&
        fraction_digits < static_cast<int>(exact_powers_of_ten.size())) {
        const double value = static_cast<double>(mantissa) /
                             exact_powers_of_ten[static_cast<std::size_t>(fraction_digits)];
        return negative ? -value : value;
    }
    if (exponent_follows) {
        const char* q = p + 1;
        bool exponent_negative = false;
        if (q != end && (*q == '+' || *q == '-')) {
            exponent_negative = *q == '-';
            ++q;
        }
        if (q != end && is_digit(*q)) {
            long long exponent = 0;
            while (q != end && is_digit(*q)) {
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            scale += exponent_negative ? -exponent : exponent;
            p = q;
        }
    }
    if (!significant)
        return negative ? -0.0 : 0.0;

    double value = 0.0;
    const auto result = std::from_chars(digits, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

std::optional<long long> parse_integer_prefix(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = skip_blanks_and_sign(p, end);
    if (p == end || !is_digit(*p))
        return std::nullopt;
    constexpr long long max = std::numeric_limits<long long>::max();
    long long magnitude = 0;
    bool clamped = false;
    for (; p != end && is_digit(*p); ++p) {
        const int d = *p - '0';
        if (clamped || magnitude > (max - d) / 10)
            clamped = true;
        else
            magnitude = magnitude * 10 + d;
    }
    if (clamped)
        return negative ? std::numeric_limits<long long>::min() : max;
    return negative ? -magnitude : magnitude;
}

} // namespace quilmor
