// Autocorrelation, spectrum and wave ranking: direct sums for short series, FFTW for long ones.
#include "analysis/spectrum.h"

#include <fftw3.h>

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
    for (int i = 0; i < total; ++i)
        progress->step();
}

// The forward real transform and its inverse for one length, planned once (FFTW_ESTIMATE, so
// planning neither measures nor touches the arrays) and run on fresh fftw_malloc arrays through
// the new-array execute functions, which need only the same alignment.
struct FourierPlans {
    std::ptrdiff_t size = 0;
    fftw_plan forward = nullptr;
    fftw_plan backward = nullptr;
};

// A few lengths are kept: a session loads series of a handful of lengths, and each plan holds
// tables proportional to its length.
class PlanCache {
  public:
    ~PlanCache()
    {
        for (FourierPlans& p : plans_) {
            fftw_destroy_plan(p.forward);
            fftw_destroy_plan(p.backward);
        }
    }

    // Answers the plans for real transforms of `size` points (null plans when FFTW could not
    // make them).
    FourierPlans get(std::ptrdiff_t size)
    {
        std::lock_guard lock(mutex_);
        for (const FourierPlans& p : plans_)
            if (p.size == size)
                return p;
        FourierPlans p{size, nullptr, nullptr};
        double* real = fftw_alloc_real(size);
        fftw_complex* spectrum = fftw_alloc_complex(size / 2 + 1);
        if (real && spectrum) {
            fftw_iodim64 dim{size, 1, 1};
            p.forward = fftw_plan_guru64_dft_r2c(1, &dim, 0, nullptr, real, spectrum,
                                                 FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
            p.backward = fftw_plan_guru64_dft_c2r(1, &dim, 0, nullptr, spectrum, real,
                                                  FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        }
        fftw_free(real);
        fftw_free(spectrum);
        if (!p.forward || !p.backward) {
            if (p.forward)
                fftw_destroy_plan(p.forward);
            if (p.backward)
                fftw_destroy_plan(p.backward);
            return FourierPlans{};
        }
        if (plans_.size() == max_plans) {
            fftw_destroy_plan(plans_.front().forward);
            fftw_destroy_plan(plans_.front().backward);
            plans_.erase(plans_.begin());
        }
        plans_.push_back(p);
        return p;
    }

  private:
    static constexpr std::size_t max_plans = 6;
    std::mutex mutex_;
    std::vector<FourierPlans> plans_;
};

PlanCache& plan_cache()
{
    static PlanCache cache;
    return cache;
}

void sum_directly(const double* values, double mean, double q, double omega, double* r, double* s,
                  int n, ProgressSink* progress)
{
    std::vector<double> d(values, values + n);
    for (double& v : d)
        v -= mean;
    if (progress)
        progress->start(n);
    for (int k = 0; k < n; ++k) {
        // In long double, so that lags of a series whose products nearly cancel keep their digits.
        long double sum = 0;
        for (int t = n - 1; t >= k; --t)
            sum += static_cast<long double>(d[t]) * d[t - k];
        r[k] = static_cast<double>(sum / q);
        if (progress)
            progress->step();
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
            progress->step();
    }
}

// Whether every prime factor of `size` is at most 7: the lengths FFTW transforms fastest.
bool has_small_factors(std::ptrdiff_t size)
{
    for (const std::ptrdiff_t f : {2, 3, 5, 7})
        while (size % f == 0)
            size /= f;
    return size == 1;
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

// The smallest length of at least `minimum` whose prime factors are all at most 7.
std::ptrdiff_t small_factor_length(std::ptrdiff_t minimum)
{
    std::ptrdiff_t best = 1;
    while (best < minimum)
        best *= 2;
    for (std::ptrdiff_t p7 = 1; p7 < best; p7 *= 7)
        for (std::ptrdiff_t p5 = p7; p5 < best; p5 *= 5)
            for (std::ptrdiff_t p3 = p5; p3 < best; p3 *= 3) {
                std::ptrdiff_t length = p3;
                while (length < minimum)
                    length *= 2;
                best = std::min(best, length);
            }
    return best;
}

// With D the transform of the deviations d_t = x_t - m and c_k = sum over t of d_t d_{t-k}:
// |D|^2 at angle w is c_0 + 2 sum over k >= 1 of c_k cos(w k), so S_i comes from |D(i omega)|^2,
// the n-point transform at bin i. The inverse transform of |D|^2 over a length L >= 2n - 1 of
// zero-padded deviations gives L c_k exactly for k < n (the padding keeps the circular products
// from wrapping). With L = 2n one transform serves both, bin 2i being the angle i omega; when 2n
// has a prime factor above 7 the lags use a length with small factors instead, and the spectrum
// its own n-point transform, which is cheaper than two transforms of length 2n unless n itself
// has a prime factor in the thousands (then every transform of a multiple of n is slow).
// Answers false when working storage could not be had.
bool sum_by_fourier_transform(const double* values, double mean, double q, double* r, double* s,
                              int n, ProgressSink* progress)
{
    const std::ptrdiff_t doubled = 2 * static_cast<std::ptrdiff_t>(n);
    const bool shared = has_small_factors(doubled) || largest_prime_factor(n) > 2048;
    const std::ptrdiff_t size = shared ? doubled : small_factor_length(doubled - 1);
    const FourierPlans plans = plan_cache().get(size);
    const FourierPlans spectrum_plans = shared ? plans : plan_cache().get(n);
    double* real = plans.forward && spectrum_plans.forward ? fftw_alloc_real(size) : nullptr;
    fftw_complex* bins = real ? fftw_alloc_complex(size / 2 + 1) : nullptr;
    if (!bins) {
        fftw_free(real);
        return false;
    }
    for (int t = 0; t < n; ++t)
        real[t] = values[t] - mean;
    std::fill(real + n, real + size, 0.0);
    double c0 = 0;
    for (int t = n - 1; t >= 0; --t)
        c0 += real[t] * real[t];

    const int p = n / 2;
    const auto power = [&](std::ptrdiff_t k) {
        return bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
    };
    if (!shared) {
        // The forward transform leaves its input as it was, so the deviations serve again.
        fftw_execute_dft_r2c(spectrum_plans.forward, real, bins);
        for (int i = 1; i <= p; ++i)
            s[i - 1] = (power(i) - c0) / (2 * q) + 0.5;
    }
    fftw_execute_dft_r2c(plans.forward, real, bins);
    const std::ptrdiff_t last_bin = size / 2;
    if (shared)
        for (int i = 1; i <= p; ++i)
            s[i - 1] = (power(2 * i) - c0) / (2 * q) + 0.5;
    for (std::ptrdiff_t k = 0; k <= last_bin; ++k) {
        bins[k][0] = power(k);
        bins[k][1] = 0;
    }

    fftw_execute_dft_c2r(plans.backward, bins, real);
    r[0] = c0 / q;
    const double scale = static_cast<double>(size);
    for (int k = 1; k < n; ++k)
        r[k] = real[k] / scale / q;
    fftw_free(real);
    fftw_free(bins);

    report_phase(progress, n);
    report_phase(progress, p);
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

    const double q = stats.sum_sq_dev;
    if (method == SpectrumMethod::automatic)
        method = n <= direct_sums_limit ? SpectrumMethod::direct_sums
                                        : SpectrumMethod::fourier_transform;
    bool computed = false;
    if (q == 0) {
        // No variation: the autocorrelation is undefined (0 / 0) for every lag.
        report_phase(progress, n);
        report_phase(progress, p);
    } else if (method == SpectrumMethod::direct_sums) {
        sum_directly(values, stats.mean, q, layout.angular_step, autocorrelation, spectrum, n,
                     progress);
        computed = true;
    } else {
        computed =
            sum_by_fourier_transform(values, stats.mean, q, autocorrelation, spectrum, n, progress);
        if (!computed) {
            report_phase(progress, n);
            report_phase(progress, p);
            layout.complete = false;
        }
    }
    if (!computed) {
        std::fill(autocorrelation, autocorrelation + n, not_a_number);
        std::fill(spectrum, spectrum + p, not_a_number);
    }
    rank_waves(spectrum, wave_indices, p);
    return layout;
}

// The bubble sort swaps neighbours only when the left value is strictly greater, so a
// non-number (every comparison false) never moves and no entry ever crosses it: each run of
// numbers between non-numbers is sorted on its own. Within a run starting at position L, pass s
// bubbles the smallest entry of positions max(L, s - 1) .. end to the front of that range, so
// after pass s at least s - L front positions of the run hold its smallest entries in order;
// after the last pass (s = p - 1), or at a pass without swaps, the whole run is sorted. Swapping
// only strict inversions keeps equal values in their order: the run ends as its stable sort.
void rank_waves(const double* spectrum, int* wave_indices, int point_count)
{
    for (int i = 0; i < point_count; ++i)
        wave_indices[i] = i + 1;
    // Each run is sorted as (value, index) pairs held side by side; since a run starts in index
    // order, breaking ties by index gives exactly its stable sort.
    struct Entry {
        double value;
        int index;
    };
    std::vector<Entry> run;
    int begin = 0;
    while (begin < point_count) {
        if (std::isnan(spectrum[begin])) {
            ++begin;
            continue;
        }
        int end = begin;
        run.clear();
        while (end < point_count && !std::isnan(spectrum[end])) {
            run.push_back({spectrum[end], end + 1});
            ++end;
        }
        std::sort(run.begin(), run.end(), [](const Entry& a, const Entry& b) {
            return a.value < b.value || (!(b.value < a.value) && a.index < b.index);
        });
        for (std::size_t i = 0; i < run.size(); ++i)
            wave_indices[begin + static_cast<int>(i)] = run[i].index;
        begin = end;
    }
}

} // namespace quilmor
