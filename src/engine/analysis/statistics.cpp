// Summary statistics of a series: extremes in one pass, the mean and the squared deviations in
// extended precision.
#include "analysis/statistics.h"

#include <cmath>
#include <limits>

namespace quilmor {

SeriesLocation locate_series(const double* values, int count)
{
    SeriesLocation s;
    s.minimum = values[0];
    s.maximum = values[0];
    s.sum = values[0];
    for (int i = 1; i < count; ++i) {
        const double v = values[i];
        if (s.maximum < v)
            s.maximum = v;
        if (s.minimum > v)
            s.minimum = v;
        s.sum += v;
    }
    return s;
}

SeriesStatistics compute_statistics(const double* values, int count)
{
    SeriesStatistics s;
    if (count < 1)
        return s;
    const SeriesLocation located = locate_series(values, count);
    s.minimum = located.minimum;
    s.maximum = located.maximum;
    const long double mean = located.sum / count;
    // Deviations from the mean; their own sum, which rounding leaves slightly off 0, corrects
    // the squares (the corrected two-pass formula).
    long double squares = 0;
    long double drift = 0;
    for (int i = 0; i < count; ++i) {
        const long double d = values[i] - mean;
        squares += d * d;
        drift += d;
    }
    squares -= drift * drift / count;
    s.mean = static_cast<double>(mean);
    s.sum_sq_dev = static_cast<double>(squares);
    // One value has no sample variance: say so with a non-number rather than dividing 0 by 0.
    s.variance = count > 1 ? static_cast<double>(squares / (count - 1))
                           : std::numeric_limits<double>::quiet_NaN();
    s.std_dev = count > 1 ? static_cast<double>(std::sqrt(squares / (count - 1)))
                          : std::numeric_limits<double>::quiet_NaN();
    s.range = s.maximum - s.minimum;
    return s;
}

} // namespace quilmor
