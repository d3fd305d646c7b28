// STL: cycle-subseries smoothing, the low-pass filter of its result, and the trend smoothing of
// the deseasonalised series, repeated; local fits by weighted least squares in long double.
#include "transform/stl.h"

#include "threads/run_parts.h"
#include "transform/moving_average.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace quilmor {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

std::size_t smallest_odd_at_least(std::size_t k)
{
    return k % 2 == 1 ? k : k + 1;
}

std::size_t thread_count(std::size_t work)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({cores, 8, work / 65536 + 1});
}

} // namespace

StlParameters stl_parameters(std::size_t n, std::size_t period,
                             std::optional<std::size_t> seasonal_window)
{
    StlParameters p;
    p.period = period;
    p.periodic = !seasonal_window;
    p.seasonal_window = seasonal_window ? *seasonal_window : 10 * n + 1;
    // 1.5 p / (1 - 1.5 / s) = 3 p s / (2 s - 3), above 1.5 p by a relative 1.5 / (s - 1.5),
    // which long double tells apart from a whole number for any series length.
    const long double s = static_cast<long double>(p.seasonal_window);
    const long double least = 3.0L * static_cast<long double>(period) * s / (2 * s - 3);
    p.trend_window = smallest_odd_at_least(static_cast<std::size_t>(std::ceil(least)));
    p.low_pass_window = smallest_odd_at_least(period);
    p.seasonal_jump = (p.seasonal_window + 9) / 10;
    p.trend_jump = (p.trend_window + 9) / 10;
    p.low_pass_jump = (p.low_pass_window + 9) / 10;
    return p;
}

double loess_fit(const double* v, std::size_t n, std::size_t q, int degree, long long x)
{
    if (n == 0 || q == 0)
        return not_a_number;
    const long long count = static_cast<long long>(n);
    long long left = 0, right = count - 1;
    long double lambda;
    if (q <= n) {
        const long long width = static_cast<long long>(q);
        left = std::clamp(x - (width - 1) / 2, 0LL, count - width);
        right = left + width - 1;
        lambda = static_cast<long double>(std::max(x - left, right - x));
    } else {
        lambda = static_cast<long double>(std::max(x, count - 1 - x)) *
                 static_cast<long double>(q) / static_cast<long double>(n);
    }
    long double sw = 0, swd = 0, swdd = 0, swy = 0, swdy = 0;
    for (long long i = left; i <= right; ++i) {
        const double value = v[i];
        if (std::isnan(value))
            continue;
        const long double d = static_cast<long double>(i - x);
        const long double u = std::fabs(d) / lambda;
        if (!(u < 1))
            continue;
        const long double c = 1 - u * u * u;
        const long double w = c * c * c;
        sw += w;
        swy += w * value;
        if (degree > 0) {
            swd += w * d;
            swdd += w * d * d;
            swdy += w * d * value;
        }
    }
    if (!(sw > 0))
        return not_a_number;
    long double fit = swy / sw;
    if (degree > 0) {
        const long double spread = swdd - swd * swd / sw;
        if (spread > 1e-10L * swdd) {
            const long double slope = (swdy - swd * swy / sw) / spread;
            fit -= slope * swd / sw;
        }
    }
    return static_cast<double>(fit);
}

void loess_smooth(const double* v, std::size_t n, std::size_t q, int degree, std::size_t jump,
                  double* out, std::size_t parts)
{
    if (n == 0)
        return;
    jump = std::max<std::size_t>(jump, 1);
    // The fitted positions: 0, jump, 2 jump, …, then n - 1 when it is not one of them.
    const std::size_t fitted = (n - 1) / jump + 1 + ((n - 1) % jump != 0 ? 1 : 0);
    // Threads only for work that pays for starting them.
    parts = std::min(parts, fitted * std::min(q, n) / 200000 + 1);
    const auto position = [&](std::size_t k) { return k + 1 == fitted ? n - 1 : k * jump; };
    run_pieces(fitted, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t x = position(k);
            out[x] = loess_fit(v, n, q, degree, static_cast<long long>(x));
        }
    });
    if (jump == 1)
        return;
    run_pieces(fitted - 1, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t a = position(k), b = position(k + 1);
            const double fa = out[a], fb = out[b];
            const double span = static_cast<double>(b - a);
            for (std::size_t i = a + 1; i < b; ++i)
                out[i] = fa + (fb - fa) * (static_cast<double>(i - a) / span);
        }
    });
}

void stl_decompose(const double* y, std::size_t n, const StlParameters& parameters, double* trend,
                   double* seasonal, double* remainder)
{
    const std::size_t p = parameters.period;
    // cycle[t + p] is the smoothed cycle-subseries value at time t, for t = -p … n + p - 1.
    std::vector<double> cycle(n + 2 * p);
    std::vector<double> work(n + 2 * p);
    const std::size_t parts = thread_count(n);
    std::fill(trend, trend + n, 0.0);

    for (int iteration = 0; iteration < parameters.inner_iterations; ++iteration) {
        // Detrending, then each cycle-subseries smoothed, at its times and one period beyond
        // each end.
        for (std::size_t t = 0; t < n; ++t)
            remainder[t] = y[t] - trend[t];
        const std::size_t inner_parts = p >= parts ? 1 : parts;
        const auto smooth_subseries = [&](std::size_t j, std::vector<double>& values,
                                          std::vector<double>& fits) {
            const std::size_t count = (n - j + p - 1) / p;
            values.resize(count);
            fits.resize(count);
            for (std::size_t m = 0; m < count; ++m)
                values[m] = remainder[j + m * p];
            const std::size_t q = parameters.seasonal_window;
            const int degree = parameters.seasonal_degree;
            loess_smooth(values.data(), count, q, degree, parameters.seasonal_jump, fits.data(),
                         inner_parts);
            cycle[j] = loess_fit(values.data(), count, q, degree, -1);
            for (std::size_t m = 0; m < count; ++m)
                cycle[j + (m + 1) * p] = fits[m];
            cycle[j + (count + 1) * p] =
                loess_fit(values.data(), count, q, degree, static_cast<long long>(count));
        };
        run_pieces(p, p >= parts ? parts : 1, [&](std::size_t, std::size_t begin, std::size_t end) {
            std::vector<double> values, fits;
            for (std::size_t j = begin; j < end; ++j)
                smooth_subseries(j, values, fits);
        });

        // The low-pass filter: moving averages of lengths p, p and 3, then a local fit.
        std::copy(cycle.begin(), cycle.end(), work.begin());
        moving_means(work.data(), n + 2 * p, p, work.data());
        moving_means(work.data(), n + p + 1, p, work.data());
        moving_means(work.data(), n + 2, 3, work.data());
        loess_smooth(work.data(), n, parameters.low_pass_window, parameters.low_pass_degree,
                     parameters.low_pass_jump, seasonal, parts);
        for (std::size_t t = 0; t < n; ++t)
            seasonal[t] = cycle[t + p] - seasonal[t];

        // The trend: a local fit to the deseasonalised series.
        for (std::size_t t = 0; t < n; ++t)
            remainder[t] = y[t] - seasonal[t];
        loess_smooth(remainder, n, parameters.trend_window, parameters.trend_degree,
                     parameters.trend_jump, trend, parts);
    }

    if (parameters.periodic) {
        for (std::size_t j = 0; j < p && j < n; ++j) {
            long double sum = 0;
            std::size_t count = 0;
            for (std::size_t t = j; t < n; t += p, ++count)
                sum += seasonal[t];
            const double mean = static_cast<double>(sum / static_cast<long double>(count));
            for (std::size_t t = j; t < n; t += p)
                seasonal[t] = mean;
        }
    }
    for (std::size_t t = 0; t < n; ++t)
        remainder[t] = y[t] - seasonal[t] - trend[t];
}

} // namespace quilmor
