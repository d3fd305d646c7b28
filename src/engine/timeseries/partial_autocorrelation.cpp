// The Durbin-Levinson recursion of the partial autocorrelations.
#include "timeseries/partial_autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quilmor {

namespace {

constexpr int most_partial_lags = 400;

} // namespace

int partial_autocorrelation_lags(int n)
{
    return n < 2 ? 0 : std::min(n - 1, most_partial_lags);
}

std::vector<double> compute_partial_autocorrelation(std::span<const double> r, int lags)
{
    const std::size_t count = static_cast<std::size_t>(std::max(lags, 0));
    std::vector<double> phi(count + 1, std::numeric_limits<double>::quiet_NaN());
    phi[0] = 1;
    std::vector<long double> previous(count + 1, 0.0L);
    std::vector<long double> current(count + 1, 0.0L);
    long double v = 1;
    // Lags past the end of r keep the not-a-number fill, since r.size() also bounds the loop.
    for (std::size_t k = 1; k <= count && k < r.size(); ++k) {
        long double numerator = r[k];
        for (std::size_t j = 1; j < k; ++j)
            numerator -= previous[j] * r[k - j];
        const long double p = numerator / v;
        // A zero v has already divided p, but nothing is stored before this test; stopping leaves
        // this lag and the later ones not a number.
        if (!(v > 0) || !std::isfinite(static_cast<double>(p)))
            break;
        current[k] = p;
        // Reads order k - 1 from previous, because updating in place would overwrite coefficients
        // still needed as previous[k - j].
        for (std::size_t j = 1; j < k; ++j)
            current[j] = previous[j] - p * previous[k - j];
        previous.swap(current);
        phi[k] = static_cast<double>(p);
        // With r_1 = 0.5, p is 0.5 and v drops to 0.75.
        v *= 1 - p * p;
    }
    return phi;
}

} // namespace quilmor
