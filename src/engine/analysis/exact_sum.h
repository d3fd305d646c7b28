// The exact sum of doubles, and its mean rounded once: an accumulator that holds every bit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace quilmor {

// Adds doubles without rounding: each finite value goes into a fixed-point accumulator that
// spans the whole range of doubles (64-bit signed limbs holding 32 bits each, so that up to 2^31
// values add without carrying), and the mean is that sum divided by the count and rounded once,
// to nearest with ties to even: the double nearest to the mean of the values as real numbers.
// An infinity or a non-number among the values makes the mean their own sum (so inf, -inf or a
// non-number), as a plain sum would be.
class ExactSum {
  public:
    void add(double x)
    {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        const auto exponent = static_cast<int>(bits >> 52) & 0x7ff;
        if (exponent == 0x7ff) {
            special_ += x;
            has_special_ = true;
            return;
        }
        std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
        int position = 1; // a subnormal's scale is that of the smallest exponent
        if (exponent != 0) {
            mantissa |= std::uint64_t{1} << 52;
            position = exponent;
        }
        // x = mantissa * 2^(position - 1075): its lowest bit is bit `position` of the
        // accumulator, whose unit is 2^-1075.
        const int shift = position & 31;
        const std::uint64_t low = static_cast<std::uint32_t>(mantissa << shift);
        const std::uint64_t rest = mantissa >> (32 - shift);
        const std::uint64_t middle = static_cast<std::uint32_t>(rest);
        const std::uint64_t high = rest >> 32;
        // Negative values are subtracted, without a branch on the sign.
        const auto negative = static_cast<std::int64_t>(0) - static_cast<std::int64_t>(bits >> 63);
        std::int64_t* limb = limbs_.data() + (position >> 5);
        limb[0] += (static_cast<std::int64_t>(low) ^ negative) - negative;
        limb[1] += (static_cast<std::int64_t>(middle) ^ negative) - negative;
        limb[2] += (static_cast<std::int64_t>(high) ^ negative) - negative;
    }

    // Adds another accumulator's values (together no more than 2^31 - 1 of them).
    void add(const ExactSum& other);

    // The sum divided by count (count >= 1), rounded once to the nearest double.
    double mean(int count) const;

  private:
    // Bits up to 2046 + 53 of a value, and 31 more for the count: 67 limbs, with room.
    static constexpr int limb_count = 70;
    std::array<std::int64_t, limb_count> limbs_{};
    double special_ = 0;
    bool has_special_ = false;
};

} // namespace quilmor
