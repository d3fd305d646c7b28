// Summary statistics of a series, and the machine epsilon with the two zero tests built on it.
#pragma once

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

// The statistics of values[0 .. count-1], in one pass with a running mean (Welford): the sum of
// squared deviations is accumulated against the mean updated at each value. The comparisons for
// minimum and maximum are strict, so a value that is not a number never becomes either.
// count < 1 gives all zero. count = 1 gives `variance` and `std_dev` not a number (a sample
// variance needs two values), with `sum_sq_dev` and `range` 0. Allocates nothing.
SeriesStatistics compute_statistics(const double* values, int count);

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
