// Summary statistics of a series, and the machine epsilon with the two zero tests built on it.
#pragma once

#include <cstddef>

namespace quilmor {

// Seven statistics of a series, in this order. `variance` is the sample variance, `sum_sq_dev`
// divided by n - 1; `range` is `maximum` - `minimum`.
struct SeriesStatistics {
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
    double variance = 0;
    double std_dev = 0;
    double sum_sq_dev = 0;
    double range = 0;
};

// How many consecutive pieces of equal length (the last shorter) compute_statistics adds the
// squared deviations of a series of `count` values in: 1 up to 2^16 values, then one more each
// 2^16 values up to most_deviation_pieces. It depends on the count alone.
inline constexpr std::size_t most_deviation_pieces = 64;
constexpr std::size_t deviation_pieces(std::size_t count)
{
    const std::size_t by_length = (count + (std::size_t{1} << 16) - 1) >> 16;
    return by_length < 1 ? 1
                         : (by_length > most_deviation_pieces ? most_deviation_pieces : by_length);
}

// The statistics of values[0 .. count-1]. The mean is the exact sum over count rounded once
// (ExactSum: the double nearest to the true mean, so 10^7 copies of 0.1 have the mean 0.1); the
// sum of squared deviations is taken about that mean in long double, corrected by the
// deviations' own sum, so the results are those of exact arithmetic on the values rounded once
// to double (where a running mean, Welford's, agrees with them it is accurate, and where it loses
// digits on a large mean with a small spread these keep them). The comparisons for minimum and
// maximum are strict, so a value that is not a number never becomes either. count < 1 gives all
// zero. count = 1 gives `variance` and `std_dev` not a number (a sample variance needs two values),
// with `sum_sq_dev` and `range` 0. The squares and deviations are added in order over the
// pieces deviation_pieces gives, each piece's sums then added in order, so a long series takes
// its pieces on threads and gets the same bits on any number of them. Allocates nothing.
SeriesStatistics compute_statistics(const double* values, int count);

// The first pass of compute_statistics over values[0 .. count-1] (count >= 1): the minimum and
// maximum by its strict comparisons and the mean, for a caller that needs them to the bit
// without the second pass for the deviations.
struct SeriesLocation {
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
};
SeriesLocation locate_series(const double* values, int count);

// 2^-52, the machine epsilon of double arithmetic: the smallest power of two e with 1 + e > 1.
constexpr double machine_epsilon()
{
    return 0x1p-52;
}

// A negative value negated; any other value (including a non-number) unchanged.
constexpr double absolute_value(double x)
{
    return x < 0 ? -x : x;
}

// A value counts as zero when its absolute value is not greater than machine_epsilon(). A
// non-number is not greater than anything, so it counts as zero and as not positive.
constexpr bool counts_as_zero(double x)
{
    return !(absolute_value(x) > machine_epsilon());
}

// A value counts as not positive when it is not greater than machine_epsilon().
constexpr bool counts_as_not_positive(double x)
{
    return !(x > machine_epsilon());
}

} // namespace quilmor
