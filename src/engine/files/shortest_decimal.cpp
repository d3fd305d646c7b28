// The shortest decimal of a double of few digits, found by one scaling and checked by one
// rounding; the others through std::to_chars.
#include "files/shortest_decimal.h"

#include "files/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quilmor {

namespace {

constexpr int largest_exact_power = static_cast<int>(exact_powers_of_ten.size()) - 1;
constexpr std::uint64_t digits_floor = 100'000'000'000'000;   // 10^14
constexpr std::uint64_t digits_limit = 1'000'000'000'000'000; // 10^15

constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

// a * 10^q, rounded once (|q| <= 22).
double scaled(double a, int q)
{
    return q >= 0 ? a * exact_powers_of_ten[static_cast<std::size_t>(q)]
                  : a / exact_powers_of_ten[static_cast<std::size_t>(-q)];
}

// Text is built in registers, the first character in the lowest byte, and stored whole: no
// byte is read back from memory soon after it was written.
using Text16 = unsigned __int128;

std::uint64_t pair_of(std::uint64_t k)
{
    std::uint16_t pair = 0;
    std::memcpy(&pair, &digit_pairs[static_cast<std::size_t>(k) * 2], 2);
    return pair;
}

// The 8 decimal digits of n (below 10^8, leading zeros included), two at a time from the
// fraction n / 10^6 in 57-bit fixed point: rounded up by less than 10^8 units of the last place,
// it stays below the next multiple of 10^-6 through the three steps.
std::uint64_t eight_digits(std::uint64_t n)
{
    constexpr int shift = 57;
    constexpr std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    std::uint64_t y = n * ((std::uint64_t{1} << shift) / 1'000'000 + 1);
    std::uint64_t text = pair_of(y >> shift);
    for (int k = 1; k < 4; ++k) {
        y = (y & mask) * 100;
        text |= pair_of(y >> shift) << (16 * k);
    }
    return text;
}

constexpr std::uint64_t zero_characters = 0x3030303030303030u;

// The count of trailing '0' characters of the 8 in `text`.
int trailing_zero_characters(std::uint64_t text)
{
    const std::uint64_t others = text ^ zero_characters;
    return others == 0 ? 8 : std::countl_zero(others) / 8;
}

void store(char* at, Text16 text)
{
    std::memcpy(at, &text, sizeof text);
}

// The text of `value` when it is the nearest double to a decimal of at most 15 significant
// digits in the range where that can be checked; nullptr otherwise.
char* write_few_digits(char* out, double value)
{
    if constexpr (std::endian::native != std::endian::little)
        return nullptr;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return nullptr; // zero, below the normal range, infinite or not a number
    const double a = std::fabs(value);
    // floor(e2 log10 2) for the binary exponent e2 (Ryu's approximation, exact over the range
    // used), so that 10^e10 <= a < 10^(e10 + 2): p is the most decimals that leave 15 digits,
    // or one more.
    const int e10 = ((biased - 1023) * 78913) >> 18;
    int p = 14 - e10;
    if (p > largest_exact_power || p <= -largest_exact_power)
        return nullptr;
    double t = scaled(a, p);
    if (t >= 1e15) {
        --p;
        t = scaled(a, p);
    }
    // The candidate digits: t is within a quarter of them when the value has them, since its
    // two roundings cost less than 2^-52 of it and it is below 2^50.
    const auto s = static_cast<std::uint64_t>(static_cast<std::int64_t>(t + 0.5));
    if (s < digits_floor || s >= digits_limit)
        return nullptr;
    // s / 10^p (s * 10^-p) rounded once is the nearest double to the decimal s 10^-p.
    if (scaled(static_cast<double>(s), -p) != a)
        return nullptr;
    // Its 15 digits and how many of them are left once the trailing zeros are dropped.
    const std::uint64_t high = eight_digits(s / 100'000'000);
    const std::uint64_t low = eight_digits(s % 100'000'000);
    int zeros = trailing_zero_characters(low);
    if (zeros == 8)
        zeros += trailing_zero_characters(high);
    const int n = 15 - zeros;
    p -= zeros;
    const Text16 digits = ((Text16{low} << 64) | high) >> 8; // 15 characters
    const int exponent = n - 1 - p;                          // of the first digit
    const int fixed_length = p <= 0 ? n - p : p < n ? n + 1 : p + 2;
    // Two exponent digits: the decimals found here lie between 10^-23 and 10^51.
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 4;
    char* o = out;
    *o = '-';
    o += value < 0;
    if (fixed_length <= scientific_length) {
        if (p <= 0) {
            // The integer is the double's exact value only below 2^53.
            if (a >= static_cast<double>(exact_integer_limit))
                return nullptr;
            store(o, digits);
            std::memcpy(o + n, &zero_characters, 8); // at most 5 zeros
            return o + n - p;
        }
        if (p < n) {
            const int whole = 8 * (n - p); // bits of the digits before the point
            const Text16 before = digits & ((Text16{1} << whole) - 1);
            store(o, before | (Text16{'.'} << whole) | ((digits ^ before) << 8));
            return o + n + 1;
        }
        std::memcpy(o, "0.000000", 8); // at most 3 zeros after the point
        o += 2 + p - n;
        store(o, digits);
        return o + n;
    }
    store(o, (digits & 0xFF) | (Text16{'.'} << 8) | ((digits >> 8) << 16));
    o += n > 1 ? n + 1 : 1;
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    std::memcpy(o, &digit_pairs[static_cast<std::size_t>(magnitude) * 2], 2);
    return o + 2;
}

} // namespace

char* write_shortest_decimal(char* out, double value)
{
    if (char* end = write_few_digits(out, value))
        return end;
    return std::to_chars(out, out + shortest_decimal_room, value).ptr;
}

} // namespace quilmor
