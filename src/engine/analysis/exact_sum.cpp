// The exact sum's mean: carries, the division by the count, and the one rounding.
#include "analysis/exact_sum.h"

#include <cmath>
#include <cstddef>

namespace quilmor {

void ExactSum::add(const ExactSum& other)
{
    for (int i = 0; i < limb_count; ++i)
        limbs_[static_cast<std::size_t>(i)] += other.limbs_[static_cast<std::size_t>(i)];
    special_ += other.special_;
    has_special_ = has_special_ || other.has_special_;
}

double ExactSum::mean(int count) const
{
    if (has_special_)
        return special_;
    // The limbs carried into 32-bit digits of the two's complement of the sum.
    std::array<std::uint32_t, limb_count> digits{};
    std::int64_t carry = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::int64_t v = limbs_[i] + carry;
        digits[i] = static_cast<std::uint32_t>(v);
        carry = (v - static_cast<std::int64_t>(digits[i])) / (std::int64_t{1} << 32);
    }
    const bool negative = carry < 0;
    if (negative) {
        std::uint64_t borrow = 1;
        for (std::uint32_t& d : digits) {
            const std::uint64_t v =
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(~d)) + borrow;
            d = static_cast<std::uint32_t>(v);
            borrow = v >> 32;
        }
    }
    // The magnitude divided by the count, from the top digit down; what remains only tells
    // whether the quotient was exact.
    const auto divisor = static_cast<std::uint64_t>(count);
    std::uint64_t remainder = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const std::uint64_t v = (remainder << 32) | digits[i];
        digits[i] = static_cast<std::uint32_t>(v / divisor);
        remainder = v % divisor;
    }
    std::size_t top = digits.size();
    while (top > 0 && digits[top - 1] == 0)
        --top;
    double magnitude = 0;
    if (top == 0) {
        // Below the accumulator's unit, 2^-1075: half the smallest subnormal at most.
        magnitude = 0;
    } else {
        const int top_bit = static_cast<int>(32 * (top - 1)) + std::bit_width(digits[top - 1]) - 1;
        const auto bit = [&](int b) {
            return (digits[static_cast<std::size_t>(b) / 32] >> (b % 32)) & 1u;
        };
        if (top_bit < 53) {
            // A subnormal (or the smallest normals): the quotient in units of 2^-1075 is below
            // 2^53, and the result is a whole number of 2^-1074, rounded here by hand.
            std::uint64_t units =
                digits[0] | (static_cast<std::uint64_t>(top > 1 ? digits[1] : 0) << 32);
            const bool sticky = remainder != 0;
            const bool half = (units & 1) != 0;
            units >>= 1;
            if (half && (sticky || (units & 1) != 0))
                ++units;
            magnitude = std::ldexp(static_cast<double>(units), -1074);
        } else {
            // The 64 bits from the top, the lowest of them set when anything below them or the
            // remainder is not zero: the conversion to double then rounds as the whole would.
            std::uint64_t window = 0;
            for (int b = 0; b < 64; ++b) {
                const int source = top_bit - 63 + b;
                if (source >= 0)
                    window |= static_cast<std::uint64_t>(bit(source)) << b;
            }
            bool sticky = remainder != 0;
            for (int b = 0; !sticky && b < top_bit - 63; ++b)
                sticky = bit(b) != 0;
            if (sticky)
                window |= 1;
            magnitude = std::ldexp(static_cast<double>(window), top_bit - 63 - 1075);
        }
    }
    return negative ? -magnitude : magnitude;
}

} // namespace quilmor
