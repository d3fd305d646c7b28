// Autocorrelation and spectrum: direct sums for short series, FFTW for long ones (the lags'
// transform, with the spectrum from it or by the chirp-z transform).
#include "analysis/spectrum.h"

#include "analysis/chirp_spectrum.h"
#include "analysis/chirp_z.h"
#include "analysis/four_step_transform.h"
#include "analysis/fourier_plan.h"
#include "analysis/parallel_pieces.h"
#include "analysis/unit_roots.h"
#include "files/huge_pages.h"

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

// Where the transforms of n values run. The lags' transform takes `half` complex points; the
// spectrum's chirp-z work, when there is one, runs before it in the same storage: from its
// start on pairs of values, after the columns it keeps in r on sub-series. Both then run in the
// autocorrelation's storage when it holds `room` doubles (for sub-series as far as their work
// reaches, beyond the lags' room when they are three), the kernel's transform kept in the room
// beyond the work, then in s, then in storage of its own. The whole series' chirp-z transform
// keeps its kernel in r and s and takes more than the lags' room for its work, so it has a
// buffer of its own, `points` complex points, as does every length when the room is not there.
struct TransformLayout {
    bool shared = false;        // the lags' transform gives the spectrum as well
    std::ptrdiff_t half = 0;    // the lags' complex points
    std::ptrdiff_t split = 1;   // the odd factor of the sub-series (1: none)
    std::ptrdiff_t points = 0;  // the complex points of the buffer of its own
    std::ptrdiff_t length = 0;  // the chirp-z transform's points (0: none)
    std::ptrdiff_t work_at = 0; // where its work begins, in doubles from the storage's start
    std::size_t room = 0;       // the autocorrelation's doubles it may run in (0: none)
};

// The sub-series' chirp-z work begins after r's n entries, at a multiple of this many doubles
// (64 bytes), aligned as the transforms' buffers are, so that the plans made on one serve both.
constexpr std::ptrdiff_t aligned_doubles = 8;

TransformLayout transform_layout(std::ptrdiff_t n)
{
    TransformLayout layout;
    layout.shared = largest_prime_factor(n) <= fast_prime_limit;
    layout.half = layout.shared ? n : small_factor_length(n);
    layout.points = layout.half;
    const auto lags_room = 2 * static_cast<std::size_t>(layout.half);
    if (layout.shared) {
        layout.room = lags_room;
    } else if (n % 2 == 0) {
        layout.length = paired_chirp_length(n);
        layout.room = lags_room;
    } else {
        layout.split = split_factor(n);
        if (layout.split > 1) {
            layout.length = FullChirp::size_for(n / layout.split);
            layout.work_at = (n + aligned_doubles - 1) / aligned_doubles * aligned_doubles;
            // Three sub-series' work reaches past the lags' room: the room reaches as far.
            layout.room =
                std::max(lags_room, static_cast<std::size_t>(layout.work_at + 2 * layout.length));
        } else {
            layout.length = real_chirp_length(n);
            layout.points = std::max(layout.points, layout.length);
        }
    }
    return layout;
}

// The wave indices' bytes from which their pages are given back while the transforms run.
constexpr std::size_t given_back_indices = std::size_t{8} << 20;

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
// same storage (transform_layout). Everything is done on deviations scaled by a power of two
// (r and S do not depend on the scale). Throws std::bad_alloc when working storage cannot be
// had; answers false when FFTW made no plan.
bool sum_by_fourier_transform(const double* values, double mean, double* r, double* s, int n,
                              std::size_t room)
{
    const TransformLayout layout = transform_layout(n);
    const bool shared = layout.shared;
    const std::ptrdiff_t half = layout.half;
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

    // Each r_k comes from z_k, the same place, so the lags' transform may run in r's storage.
    const bool in_place = layout.room > 0 && room >= layout.room;
    const std::size_t storage =
        in_place ? layout.room : 2 * static_cast<std::size_t>(layout.points);
    FourierBuffer buffer = in_place ? nullptr : allocate_buffer(storage);
    double* z = in_place ? r : buffer.get();
    double* work = z + (in_place ? layout.work_at : 0);
    // The storage beyond the chirp-z work, lent to its kernel.
    const LentSpan beyond{work + 2 * layout.length,
                          storage - static_cast<std::size_t>(work - z) - 2 * layout.length};
    const LentSpan spectrum_span{s, static_cast<std::size_t>(p)};
    if (shared || (n % 2 == 0 && layout.length == half)) {
        std::lock_guard lock(planner_mutex());
        plan_cache().chirp.reset();
    }
    if (shared) {
        // The lags' transform gives the spectrum as well.
    } else if (n % 2 == 0) {
        auto& cached = layout.length == half ? plan_cache().lags : plan_cache().chirp;
        const LentSpan lags_span{r, static_cast<std::size_t>(n)};
        const bool made =
            in_place ? spectrum_by_paired_chirp(d, c0, scaled_q, s, n, work,
                                                {beyond, spectrum_span}, cached)
                     : spectrum_by_paired_chirp(d, c0, scaled_q, s, n, work,
                                                {beyond, lags_span, spectrum_span}, cached);
        if (!made)
            return false;
    } else if (layout.split > 1) {
        if (!spectrum_by_split(d, c0, scaled_q, r, s, n, layout.split, work, beyond))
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
                                                ProgressSink* progress, SpectrumMethod method,
                                                std::size_t autocorrelation_room)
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
        // The ranking writes every wave index after the transforms, each in its last pass, so
        // the indices' pages are given back meanwhile, when they are megabytes enough for huge
        // pages (fewer, and their faults cost more than their memory is worth).
        const std::size_t index_bytes = static_cast<std::size_t>(p) * sizeof(int);
        if (index_bytes >= given_back_indices)
            give_back_pages(wave_indices, index_bytes);
        computed = sum_by_fourier_transform(values, stats.mean, autocorrelation, spectrum, n,
                                            autocorrelation_room);
        report_phase(progress, n);
        report_phase(progress, p);
        layout.complete = computed;
    }
    if (!computed) {
        std::fill(autocorrelation, autocorrelation + n, not_a_number);
        std::fill(spectrum, spectrum + p, not_a_number);
    }
    // The room beyond the entries, where the transforms ran, is the ranking's working storage
    // (for smooth lengths exactly the 16 bytes a point it takes), then goes back.
    const std::size_t beyond =
        autocorrelation_room > static_cast<std::size_t>(n) ? autocorrelation_room - n : 0;
    rank_waves(spectrum, wave_indices, p, beyond > 0 ? autocorrelation + n : nullptr,
               beyond * sizeof(double));
    if (beyond > 0)
        give_back_pages(autocorrelation + n, beyond * sizeof(double));
    return layout;
}

std::size_t transform_room(int count)
{
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    if (count <= direct_sums_limit)
        return n;
    return std::max(n, transform_layout(count).room);
}

} // namespace quilmor
