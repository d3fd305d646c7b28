// STL: cycle-subseries smoothing, the low-pass filter of its result, and the trend smoothing of
// the deseasonalised series, repeated; local fits by weighted least squares in long double.
#include "transform/stl.h"

#include "files/huge_pages.h"
#include "threads/run_parts.h"
#include "transform/moving_average.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace quilmor {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

std::size_t smallest_odd_at_least(std::size_t k)
{
    return k % 2 == 1 ? k : k + 1;
}

// The threads for a pass over work values: one for each 65536, at most eight.
std::size_t parts_for(std::size_t work)
{
    return std::min(thread_count(8), work / 65536 + 1);
}

// The sum of v[j] w[j] for j < q, in four running sums.
double weighted_sum(const double* v, const double* w, std::size_t q)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t j = 0;
    for (; j + 4 <= q; j += 4) {
        s0 += v[j] * w[j];
        s1 += v[j + 1] * w[j + 1];
        s2 += v[j + 2] * w[j + 2];
        s3 += v[j + 3] * w[j + 3];
    }
    for (; j < q; ++j)
        s0 += v[j] * w[j];
    return (s0 + s1) + (s2 + s3);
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
    // The weights in double (each within a few units in the last place), their sums in long
    // double.
    const double reach = 1 / static_cast<double>(lambda);
    long double sw = 0, swd = 0, swdd = 0, swy = 0, swdy = 0;
    for (long long i = left; i <= right; ++i) {
        const double value = v[i];
        if (std::isnan(value))
            continue;
        const double distance = static_cast<double>(i - x);
        const double u = std::fabs(distance) * reach;
        if (!(u < 1))
            continue;
        const double c = 1 - u * u * u;
        const long double w = c * c * c;
        const long double d = distance;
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
    // A window of an odd q wholly inside the series and holding no missing value has the same
    // weights at every position, symmetric about it, so that the line's slope drops out of its
    // value there: the fit is the weighted mean, with the weights taken once.
    const std::size_t h = q / 2;
    std::vector<double> inner;
    if (q % 2 == 1 && q >= 3 && q <= n) {
        std::vector<long double> w(q);
        long double sum = 0;
        for (std::size_t j = 0; j < q; ++j) {
            const long double u = std::fabs(static_cast<long double>(j) - h) / h;
            const long double c = 1 - u * u * u;
            w[j] = u < 1 ? c * c * c : 0;
            sum += w[j];
        }
        inner.resize(q);
        for (std::size_t j = 0; j < q; ++j)
            inner[j] = static_cast<double>(w[j] / sum);
    }
    run_pieces(fitted, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
        // v[clean_from … clean_to) holds no missing value.
        std::size_t clean_from = 0, clean_to = 0;
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t x = position(k);
            if (!inner.empty() && x >= h && x + h < n) {
                const std::size_t a = x - h, b = x + h;
                if (a >= clean_to || a < clean_from)
                    clean_from = clean_to = a;
                while (clean_to <= b && !std::isnan(v[clean_to]))
                    ++clean_to;
                if (clean_to > b) {
                    out[x] = weighted_sum(v + a, inner.data(), q);
                    continue;
                }
            }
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
    // Left uninitialised, on huge pages: each pass writes what the next one reads, first
    // touching the pages on the threads that write them.
    const std::size_t room = n + 2 * p;
    const std::unique_ptr<double[]> storage(new double[2 * room]);
    advise_huge_pages(storage.get(), 2 * room * sizeof(double));
    double* const cycle = storage.get();
    double* const work = storage.get() + room;
    const std::size_t parts = parts_for(n);
    // out[t] = f(t) for every t < n, on the threads.
    const auto each_time = [&](auto f) {
        run_pieces(n, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t t = begin; t < end; ++t)
                f(t);
        });
    };
    // Subseries j holds the times j, j + p, …, j + (count - 1) p; its values are kept at
    // offsets[j] … offsets[j + 1] - 1 while it is smoothed.
    std::vector<std::size_t> offsets(p + 1, 0);
    for (std::size_t j = 0; j < p; ++j)
        offsets[j + 1] = offsets[j] + (n - j + p - 1) / p;
    std::fill(trend, trend + n, 0.0);

    for (int iteration = 0; iteration < parameters.inner_iterations; ++iteration) {
        // Detrending, then each cycle-subseries smoothed, at its times and one period beyond
        // each end.
        each_time([&](std::size_t t) { remainder[t] = y[t] - trend[t]; });
        // Each subseries is gathered into one run of `work` and smoothed into the same run of
        // `trend` (free until the trend is fitted again below), so that no pass strides
        // through the series more than once.
        const std::size_t inner_parts = p >= parts ? 1 : parts;
        const auto for_each_time = [&](auto f) {
            run_pieces(n, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
                std::size_t j = begin % p, m = begin / p;
                for (std::size_t t = begin; t < end; ++t) {
                    f(t, offsets[j] + m);
                    if (++j == p) {
                        j = 0;
                        ++m;
                    }
                }
            });
        };
        for_each_time([&](std::size_t t, std::size_t at) { work[at] = remainder[t]; });
        const std::size_t q = parameters.seasonal_window;
        const int degree = parameters.seasonal_degree;
        run_pieces(p, p >= parts ? parts : 1, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                const double* values = work + offsets[j];
                const std::size_t count = offsets[j + 1] - offsets[j];
                loess_smooth(values, count, q, degree, parameters.seasonal_jump, trend + offsets[j],
                             inner_parts);
                cycle[j] = loess_fit(values, count, q, degree, -1);
                cycle[j + (count + 1) * p] =
                    loess_fit(values, count, q, degree, static_cast<long long>(count));
            }
        });
        for_each_time([&](std::size_t t, std::size_t at) { cycle[t + p] = trend[at]; });

        // The low-pass filter: moving averages of lengths p, p and 3, then a local fit (into
        // the remainder's storage, free until the deseasonalising below); the seasonal
        // component is the smoothed subseries less it.
        each_time([&](std::size_t t) { seasonal[t] = cycle[t + p]; });
        moving_means(cycle, n + 2 * p, p, work, parts);
        moving_means(work, n + p + 1, p, cycle, parts);
        moving_means(cycle, n + 2, 3, work, parts);
        loess_smooth(work, n, parameters.low_pass_window, parameters.low_pass_degree,
                     parameters.low_pass_jump, remainder, parts);
        each_time([&](std::size_t t) { seasonal[t] -= remainder[t]; });

        // The trend: a local fit to the deseasonalised series.
        each_time([&](std::size_t t) { remainder[t] = y[t] - seasonal[t]; });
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
    each_time([&](std::size_t t) { remainder[t] = y[t] - seasonal[t] - trend[t]; });
}

} // namespace quilmor
