// Summary statistics of a series in a single pass.
#include "analysis/statistics.h"

#include <cmath>
#include <limits>

namespace quilmor {

SeriesStatistics compute_statistics(const double* values, int count)
{
    SeriesStatistics s;
    if (count < 1)
        return s;
    s.mean = values[0];
    s.minimum = values[0];
    s.maximum = values[0];
    for (int i = 1; i < count; ++i) {
        const double v = values[i];
        if (s.maximum < v)
            s.maximum = v;
        if (s.minimum > v)
            s.minimum = v;
        const double d = v - s.mean;
        s.mean = s.mean + d / (i + 1);
        s.sum_sq_dev = s.sum_sq_dev + (v - s.mean) * d;
    }
    // One value has no sample variance: say so with a non-number rather than dividing 0 by 0.
    s.variance = count > 1 ? s.sum_sq_dev / (count - 1) : std::numeric_limits<double>::quiet_NaN();
    s.std_dev = std::sqrt(s.variance);
    s.range = s.maximum - s.minimum;
    return s;
}

} // namespace quilmor
