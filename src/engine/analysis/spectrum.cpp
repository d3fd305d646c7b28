// Autocorrelation and spectrum: direct sums for short series, FFTW for long ones (the lags'
// transform, with the spectrum from it or by the chirp-z transform).
#include "analysis/spectrum.h"

#include "analysis/chirp_spectrum.h"
#include "analysis/chirp_z.h"
#include "analysis/four_step_transform.h"
#include "analysis/fourier_plan.h"
#include "analysis/parallel_pieces.h"
#include "analysis/unit_roots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <mutex>
#include <vector>

namespace quilmor {
namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

void report_phase(ProgressSink* progress, int total)
{
    if (!progress || total < 1)
        return;
    progress->start(total);
    progress->advance(total);
}

void sum_directly(const double* values, double mean, double omega, double* r, double* s, int n,
                  ProgressSink* progress)
{
    std::vector<double> d(values, values + n);
    for (double& v : d)
        v -= mean;
    if (progress)
        progress->start(n);
    // In long double, so that lags of a series whose products nearly cancel keep their digits,
    // and so that the products of deviations up to the largest doubles stay finite. The divisor
    // is the lag 0 sum itself, Q of these deviations, so that r_0 is 1 exactly.
    long double q = 0;
    for (int k = 0; k < n; ++k) {
        long double sum = 0;
        for (int t = n - 1; t >= k; --t)
            sum += static_cast<long double>(d[t]) * d[t - k];
        // Deviations whose squares no double holds make every entry a non-number.
        if (k == 0)
            q = std::isfinite(sum) ? sum : not_a_number;
        r[k] = static_cast<double>(sum / q);
        if (progress)
            progress->advance(1);
    }
    const int p = n / 2;
    if (progress && p > 0)
        progress->start(p);
    for (int i = 1; i <= p; ++i) {
        const double frequency = i * omega;
        double sum = 0;
        for (int j = 1; j < n; ++j)
            sum += r[j] * std::cos(frequency * j);
        s[i - 1] = sum + 0.5;
        if (progress)
            progress->advance(1);
    }
}

// The largest prime factor of `size` (size >= 1; 1 for 1).
std::ptrdiff_t largest_prime_factor(std::ptrdiff_t size)
{
    std::ptrdiff_t largest = 1;
    for (std::ptrdiff_t f = 2; f * f <= size; ++f)
        while (size % f == 0) {
            size /= f;
            largest = f;
        }
    return size > 1 ? size : largest;
}

// Lengths whose prime factors are all at most this are transformed at full speed by FFTW.
constexpr std::ptrdiff_t fast_prime_limit = 13;

ScaledDeviations scaled_deviations(const double* values, double mean, int n, int& exponent)
{
    double largest = 0;
    for (int t = 0; t < n; ++t)
        largest = std::max(largest, std::abs(values[t] - mean));
    exponent = 0;
    if (largest > 0 && std::isfinite(largest))
        std::frexp(largest, &exponent);
    // Subnormal deviations are scaled up only as far as the scale itself stays finite.
    exponent = std::max(exponent, -1020);
    return ScaledDeviations{values, mean, std::ldexp(1.0, -exponent)};
}

// With D the transform of the deviations d_t = x_t - m and c_k = sum over t of d_t d_{t-k}:
// |D|^2 at angle w is c_0 + 2 sum over k >= 1 of c_k cos(w k), so S_i comes from |D(i omega)|^2,
// the n-point transform at bin i. The inverse transform of |D|^2 over a length L >= 2n - 1 of
// zero-padded deviations gives L c_k exactly for k < n (the padding keeps the circular products
// from wrapping). L = 2N is even, and the real transforms of L points are complex ones of N
// points on the pairs (d_2t, d_2t+1). When n has only small prime factors, N = n and one
// transform serves both, bin 2i being the angle i omega; otherwise N is the smooth length just
// above n and the spectrum takes the chirp-z transform (of pairs of values for even n, of
// sub-series for odd n with small odd factors, of the whole series otherwise), so that no
// length is much slower than its smooth neighbours; it runs before the lags' transform, in the
// same buffer, and keeps its kernel in r and s, which are written after it. Everything is done on
// deviations scaled by a power of two (r and S do not depend on the scale). Throws std::bad_alloc
// when working storage cannot be had; answers false when FFTW made no plan.
bool sum_by_fourier_transform(const double* values, double mean, double* r, double* s, int n)
{
    const bool shared = largest_prime_factor(n) <= fast_prime_limit;
    const std::ptrdiff_t half = shared ? n : small_factor_length(n);
    const std::ptrdiff_t size = 2 * half;
    const int p = n / 2;

    int exponent = 0;
    const ScaledDeviations d = scaled_deviations(values, mean, n, exponent);
    // In long double, as the lags' transform is only as good as this divisor.
    long double sum_of_squares = 0;
    for (int t = n - 1; t >= 0; --t)
        sum_of_squares += static_cast<long double>(d(t)) * d(t);
    const auto c0 = static_cast<double>(sum_of_squares);
    if (!std::isfinite(c0)) {
        // Deviations that no double holds (or non-numbers among the values).
        std::fill(r, r + n, not_a_number);
        std::fill(s, s + p, not_a_number);
        return true;
    }
    // Q of the scaled deviations themselves: finite wherever the deviations are (where the
    // unscaled Q may overflow), and r_0 = 1 exactly.
    const double scaled_q = c0;

    // One buffer serves the spectrum's chirp-z path first (longer than the lags' transform only
    // for odd lengths without small factors) and the lags' transform after it.
    const std::ptrdiff_t split = n % 2 == 0 ? 1 : split_factor(n);
    std::ptrdiff_t points = half;
    if (!shared && n % 2 != 0 && split == 1)
        points = std::max(points, real_chirp_length(n));
    FourierBuffer buffer = allocate_buffer(2 * static_cast<std::size_t>(points));
    double* z = buffer.get();
    const auto spare_beyond = [&](std::ptrdiff_t length) {
        return LentSpan{z + 2 * length, 2 * static_cast<std::size_t>(points - length)};
    };
    if (shared || (n % 2 == 0 && paired_chirp_length(n) == half)) {
        std::lock_guard lock(planner_mutex());
        plan_cache().chirp.reset();
    }
    if (shared) {
        // The lags' transform gives the spectrum as well.
    } else if (n % 2 == 0) {
        const std::ptrdiff_t length = paired_chirp_length(n);
        auto& cached = length == half ? plan_cache().lags : plan_cache().chirp;
        if (!spectrum_by_paired_chirp(d, c0, scaled_q, r, s, n, z, spare_beyond(length), cached))
            return false;
    } else if (split > 1) {
        const std::ptrdiff_t length = FullChirp::size_for(n / split);
        if (!spectrum_by_split(d, c0, scaled_q, r, s, n, split, z, spare_beyond(length)))
            return false;
    } else if (!spectrum_by_chirp(d, c0, scaled_q, r, s, n, z)) {
        return false;
    }

    const FourStepTransform* transform = transform_of(plan_cache().lags, half, z);
    if (!transform)
        return false;
    in_parallel(static_cast<std::size_t>(size), [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t)
            z[t] = t < static_cast<std::size_t>(n) ? d(static_cast<std::ptrdiff_t>(t)) : 0.0;
    });
    transform->forward(z);

    // From the transform Z of the pairs, the power P_k = |X_k|^2 of the L-point transform X at
    // k and N - k together, and in their places the transform Z' whose inverse holds the
    // inverse of P in pairs again:
    //   X_k = E_k + w^k O_k, E_k = (Z_k + conj Z_{N-k}) / 2, O_k = (Z_k - conj Z_{N-k}) / 2i,
    //   X_{N-k} = conj(E_k - w^k O_k), with w = exp(-2 pi i / L);
    //   Z'_k = (P_k + P_{N-k}) + i (P_k - P_{N-k}) conj(w^k), Z'_{N-k} = (P_k + P_{N-k}) +
    //   i (P_k - P_{N-k}) w^k.
    const UnitRoots roots(size);
    const auto spectrum_at = [&](std::ptrdiff_t k, double power) {
        if (shared && k % 2 == 0 && k >= 2 && k / 2 <= p)
            s[k / 2 - 1] = (power - c0) / (2 * scaled_q) + 0.5;
    };
    in_parallel(static_cast<std::size_t>(half / 2 + 1), [&](std::size_t begin, std::size_t end) {
        for (std::size_t pair = begin; pair < end; ++pair) {
            const auto k = static_cast<std::ptrdiff_t>(pair);
            const std::ptrdiff_t j = half - k;
            double* zk = z + 2 * transform->position_of(k);
            if (k == 0) {
                const double even = zk[0];
                const double odd = zk[1];
                const double p0 = (even + odd) * (even + odd);
                const double pn = (even - odd) * (even - odd);
                spectrum_at(0, p0);
                spectrum_at(half, pn);
                zk[0] = p0 + pn;
                zk[1] = p0 - pn;
                continue;
            }
            if (k > j)
                continue;
            if (k == j) {
                const double pk = zk[0] * zk[0] + zk[1] * zk[1];
                spectrum_at(k, pk);
                zk[0] = 2 * pk;
                zk[1] = 0;
                continue;
            }
            double* zj = z + 2 * transform->position_of(j);
            const auto [er, ei, or_, oi] = separate_real_pair(zk, zj);
            double wr = 0;
            double wi = 0;
            roots.at(k, wr, wi);
            const double tr = wr * or_ - wi * oi;
            const double ti = wr * oi + wi * or_;
            const double pk = (er + tr) * (er + tr) + (ei + ti) * (ei + ti);
            const double pj = (er - tr) * (er - tr) + (ei - ti) * (ei - ti);
            spectrum_at(k, pk);
            spectrum_at(j, pj);
            const double sum = pk + pj;
            const double difference = pk - pj;
            zk[0] = sum + difference * wi;
            zk[1] = difference * wr;
            zj[0] = sum - difference * wi;
            zj[1] = difference * wr;
        }
    });
    transform->backward(z);
    r[0] = c0 / scaled_q;
    const double scale = static_cast<double>(size);
    in_parallel(static_cast<std::size_t>(n - 1), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin + 1; k <= end; ++k)
            r[k] = z[k] / scale / scaled_q;
    });
    return true;
}

} // namespace

SpectrumLayout compute_autocorrelation_spectrum(const double* values, const SeriesStatistics& stats,
                                                double* autocorrelation, double* spectrum,
                                                int* wave_indices, int count,
                                                ProgressSink* progress, SpectrumMethod method)
{
    SpectrumLayout layout;
    if (count < 1)
        return layout;
    const int n = count;
    const int p = n / 2;
    layout.angular_step = 8 * std::atan(1.0) / n;
    layout.point_count = p;

    if (method == SpectrumMethod::automatic)
        method = n <= direct_sums_limit ? SpectrumMethod::direct_sums
                                        : SpectrumMethod::fourier_transform;
    bool computed = false;
    if (stats.range == 0) {
        // No variation: the autocorrelation is undefined (0 / 0) for every lag.
        report_phase(progress, n);
        report_phase(progress, p);
    } else if (method == SpectrumMethod::direct_sums) {
        sum_directly(values, stats.mean, layout.angular_step, autocorrelation, spectrum, n,
                     progress);
        computed = true;
    } else {
        computed = sum_by_fourier_transform(values, stats.mean, autocorrelation, spectrum, n);
        report_phase(progress, n);
        report_phase(progress, p);
        layout.complete = computed;
    }
    if (!computed) {
        std::fill(autocorrelation, autocorrelation + n, not_a_number);
        std::fill(spectrum, spectrum + p, not_a_number);
    }
    rank_waves(spectrum, wave_indices, p);
    return layout;
}

} // namespace quilmor
