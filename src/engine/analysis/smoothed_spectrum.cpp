// The smoothed spectrum: the tapered periodogram through FFTW, the kernel's convolution, the
// band, Fisher's test, and the report.
#include "analysis/smoothed_spectrum.h"

#include "analysis/fourier_plan.h"
#include "files/c_format.h"
#include "threads/run_parts.h"

#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace quilmor {

namespace {

// Turns a series into a smoothed spectral density with a 95% band, and the finished record into a
// report and keys. compute_smoothed_spectrum() puts the centred series in a RealTransform's input
// buffer, takes the periodogram for Fisher's test from it, then tapers that same buffer and
// transforms again. The kernel from daniell_kernel() smooths these ordinates, by direct sums or by
// transforms according to its length. Ordinates start at frequency 0, but the smoothed and
// reported vectors start at frequency 1, so their entry i belongs to frequency (i + 1) / n.
// describe_smoothed_spectrum() computes no estimate of its own and formats what the record holds.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Kernels up to this many points are applied by direct sums, exact to rounding at every
// frequency; wider ones by the Fourier transform, whose rounding is relative to the largest
// ordinate.
constexpr std::size_t direct_kernel_limit = 65;

// The direct sums share threads above this many points.
constexpr std::size_t parallel_points = 1 << 16;
constexpr unsigned most_threads = 8;

// The points are output frequencies, half the series' length: a series of 131072 values gives
// 65536 points and is the shortest whose sums are shared.
unsigned threads_for(std::size_t points)
{
    if (points < parallel_points)
        return 1;
    return static_cast<unsigned>(thread_count(most_threads));
}

// The transform of `in` (n real values) into `out` (n / 2 + 1 values), planned under the
// planner's lock with the threads the room allows, as the spectrum's transforms are. Throws
// std::bad_alloc when the storage or the room for FFTW's tables cannot be had.
struct RealTransform {
    int n;
    // A forward transform leaves this buffer intact, as FFTW's out-of-place real transforms do by
    // default. The caller counts on it when it tapers the values already transformed.
    FourierBuffer in;
    // Interleaved real and imaginary parts, n / 2 + 1 pairs: n = 5 needs 3 pairs, 6 doubles. The
    // other frequencies are conjugates of these. Running `backward` destroys the contents.
    FourierBuffer out;
    FourierPlan forward;
    FourierPlan backward; // out into in, made by plan_backward()
    int threads;

    // Members are initialised in the order they are declared, so both buffers are already held
    // when threads_with_room() tests whether the planner's tables fit as well.
    explicit RealTransform(int size)
        : n(size), in(allocate_buffer(static_cast<std::size_t>(size))),
          out(allocate_buffer(2 * (static_cast<std::size_t>(size) / 2 + 1))),
          threads(threads_with_room(size))
    {
        // FFTW's thread count is a setting of the whole planner, so setting it and planning must
        // happen under one lock; otherwise another planner could change it in between.
        std::lock_guard lock(planner_mutex());
        prepare_planner(threads);
        forward =
            FourierPlan(fftw_plan_dft_r2c_1d(size, in.get(), as_complex(out.get()), FFTW_ESTIMATE));
        if (!forward)
            throw std::bad_alloc();
    }

    // May be called while `out` holds data waiting to be transformed: planning with FFTW_ESTIMATE
    // does not touch the arrays, whereas a measuring flag would overwrite them.
    void plan_backward()
    {
        std::lock_guard lock(planner_mutex());
        prepare_planner(threads);
        backward =
            FourierPlan(fftw_plan_dft_c2r_1d(n, as_complex(out.get()), in.get(), FFTW_ESTIMATE));
        if (!backward)
            throw std::bad_alloc();
    }

    double re(std::size_t k) const { return out[2 * k]; }
    double im(std::size_t k) const { return out[2 * k + 1]; }

    // |out_k|^2 / n for k = 0 .. n/2.
    void periodogram(std::vector<double>& ordinates)
    {
        // Can be run again after `in` has been changed, since the plan stays bound to the two
        // buffers; each run replaces what `out` held.
        fftw_execute(forward.get());
        const std::size_t half = static_cast<std::size_t>(n) / 2;
        ordinates.resize(half + 1);
        for (std::size_t k = 0; k <= half; ++k)
            ordinates[k] = (re(k) * re(k) + im(k) * im(k)) / n;
    }
};

// The circular convolution with the kernel c_-M .. c_M of the even sequence I over n frequencies
// whose first n/2 + 1 are `half`, at k = 1 .. n/2.
std::vector<double> convolve_direct(const std::vector<double>& half, int n,
                                    const std::vector<double>& kernel)
{
    // The kernel is stored as its half c_0 .. c_M, so its size is M + 1.
    const auto m = static_cast<std::ptrdiff_t>(kernel.size()) - 1;
    const std::ptrdiff_t points = n / 2;
    // Wraps any frequency index onto the circle, then uses evenness to reach the stored half. With
    // n = 10, index -2 becomes 8 and reads half[2], and index 7 reads half[3]. The correction for
    // r < 0 is needed because % keeps the sign of i.
    const auto at = [&](std::ptrdiff_t i) {
        std::ptrdiff_t r = i % n;
        if (r < 0)
            r += n;
        return half[static_cast<std::size_t>(std::min(r, n - r))];
    };
    // I over the frequencies 1 - M .. n/2 + M, so that each sum reads consecutive entries.
    std::vector<double> extended(static_cast<std::size_t>(points + 2 * m));
    // Entry i holds frequency i + 1 - M. With n = 10 and M = 2 there are 9 entries, for
    // frequencies -1 .. 7. Wrapping is settled here once, so the inner loop needs no modulo.
    for (std::ptrdiff_t i = 0; i < points + 2 * m; ++i)
        extended[static_cast<std::size_t>(i)] = at(i + 1 - m);
    std::vector<double> smoothed(static_cast<std::size_t>(points));
    // Each point's sum depends on read-only data and is added in a fixed order, so the way the
    // range is cut into pieces does not change the bits of the result.
    run_pieces(static_cast<std::size_t>(points), threads_for(static_cast<std::size_t>(points)),
               [&](std::size_t, std::size_t begin, std::size_t end) {
                   for (std::size_t k = begin; k < end; ++k) {
                       // Point k is frequency k + 1, at extended[k + m].
                       const double* centre = extended.data() + k + static_cast<std::size_t>(m);
                       double sum = kernel[0] * centre[0];
                       // The kernel is symmetric, so the two neighbours at distance j share one
                       // coefficient; c_0 is taken once, before the loop.
                       for (std::ptrdiff_t j = 1; j <= m; ++j)
                           sum += kernel[static_cast<std::size_t>(j)] * (centre[-j] + centre[j]);
                       smoothed[k] = sum;
                   }
               });
    return smoothed;
}

// The same through the Fourier transform: both sequences are even, so their transforms are real.
std::vector<double> convolve_fourier(const std::vector<double>& half, int n,
                                     const std::vector<double>& kernel)
{
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t points = un / 2;
    RealTransform transform(n);
    // Unfolds the half into the full circle: for n = 5 the entries are half[0], half[1], half[2],
    // half[2], half[1].
    for (std::size_t i = 0; i < un; ++i)
        transform.in[i] = half[std::min(i, un - i)];
    fftw_execute(transform.forward.get());
    // The real parts are copied out because the kernel's transform goes through the same buffers
    // and overwrites them.
    std::vector<double> spectrum(points + 1);
    for (std::size_t k = 0; k <= points; ++k)
        spectrum[k] = transform.re(k);
    // The kernel folded onto the n frequencies.
    std::fill(transform.in.get(), transform.in.get() + un, 0.0);
    // Coefficient j goes to position j and to its mirror n - j: with n = 100, c_3 lands on 3 and
    // 97. c_0 is its own mirror and must be added once, hence the test on j. The outer modulo
    // keeps the mirror index inside the buffer when j is a multiple of n.
    for (std::size_t j = 0; j < kernel.size(); ++j) {
        transform.in[j % un] += kernel[j];
        if (j > 0)
            transform.in[(un - j % un) % un] += kernel[j];
    }
    fftw_execute(transform.forward.get());
    // The product of the transforms is the transform of the circular convolution. The imaginary
    // parts of even sequences are rounding residue, so they are set to zero.
    for (std::size_t k = 0; k <= points; ++k) {
        transform.out[2 * k] *= spectrum[k];
        transform.out[2 * k + 1] = 0;
    }
    // The transform back, of the product of two real spectra.
    transform.plan_backward();
    fftw_execute(transform.backward.get());
    std::vector<double> smoothed(points);
    // FFTW does not normalise, so a transform there and back multiplies by n, which the division
    // removes. The shift by one skips frequency 0.
    for (std::size_t k = 0; k < points; ++k)
        smoothed[k] = transform.in[k + 1] / n;
    return smoothed;
}

// Boost reports degrees of freedom it cannot accept by throwing; that becomes a NaN here, so the
// rest of the record can still be filled and the report prints "nan".
double chi2_quantile(double df, double probability)
{
    try {
        return boost::math::quantile(boost::math::chi_squared_distribution<double>(df),
                                     probability);
    } catch (const std::exception&) {
        return not_a_number;
    }
}

} // namespace

// Reads odd positive widths separated by blanks: "3 5" gives {3, 5}. A lone "0" asks for no
// smoothing and gives an empty list. An empty answer, an even or negative width, or a 0 beside
// other widths returns false.
bool parse_kernel_widths(std::string_view answer, std::vector<int>& widths)
{
    // Collected apart from `widths`, so the caller's list is unchanged when the answer is refused.
    std::vector<int> read;
    bool raw = false;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < answer.size() && blank(answer[i]))
            ++i;
        if (i == answer.size())
            break;
        std::size_t end = i;
        while (end < answer.size() && !blank(answer[end]))
            ++end;
        int width = 0;
        const auto [p, error] = std::from_chars(answer.data() + i, answer.data() + end, width);
        // The number must use up the whole word, so "3x" is refused, and so is a value too large
        // for int.
        if (error != std::errc() || p != answer.data() + end)
            return false;
        if (width == 0)
            raw = true;
        else if (width < 0 || width % 2 == 0)
            return false;
        else
            read.push_back(width);
        i = end;
    }
    if (raw ? !read.empty() : read.empty())
        return false;
    widths = std::move(read);
    return true;
}

// Convolves one modified Daniell kernel per width, starting from the unit kernel. Each width adds
// its half width h to M, and the coefficients over -M .. M keep summing to 1 up to rounding. An
// empty list returns {1}, which smooths nothing.
std::vector<double> daniell_kernel(const std::vector<int>& widths)
{
    std::vector<double> kernel{1.0}; // c_0 .. c_M
    for (int width : widths) {
        // Width 1 has h = 0: it leaves the kernel as it is, and going on would divide by zero
        // below.
        const long long h = (width - 1) / 2;
        if (h == 0)
            continue;
        // With the modified Daniell kernel, entry j of the convolution is the sum of the old
        // entries j - h + 1 .. j + h - 1 over 2h plus those at j - h and j + h over 4h: the
        // sums from running totals (in long double; all the entries are positive), so that a
        // kernel of any width costs its length, not its length times h.
        const auto m = static_cast<long long>(kernel.size()) - 1;
        // Entries outside -m .. m count as zero, and negative positions read their mirror, since
        // half of the kernel is stored.
        const auto old = [&](long long j) -> long double {
            return std::llabs(j) > m ? 0.0L : kernel[static_cast<std::size_t>(std::llabs(j))];
        };
        // total[t + m + 1] = the sum of the old entries -m .. t, for t = -m - 1 .. m.
        std::vector<long double> total(static_cast<std::size_t>(2 * m + 2), 0.0L);
        for (long long t = -m; t <= m; ++t)
            total[static_cast<std::size_t>(t + m + 1)] =
                total[static_cast<std::size_t>(t + m)] + old(t);
        // Clamping makes a sum that ends before -m zero and one that ends past m the full total,
        // so windows hanging over either end need no special case.
        const auto up_to = [&](long long t) -> long double {
            return total[static_cast<std::size_t>(std::clamp(t, -m - 1, m) + m + 1)];
        };
        std::vector<double> next(static_cast<std::size_t>(m + h) + 1, 0.0);
        // Width 3 on {1}: entry 0 is 1/2 and entry 1 is 1/4, from the end term alone. A second
        // width 3 gives {0.375, 0.25, 0.0625}, whose full sum 0.375 + 2 (0.25 + 0.0625) is 1.
        for (long long j = 0; j <= m + h; ++j) {
            const long double box = up_to(j + h - 1) - up_to(j - h);
            const long double ends = old(j - h) + old(j + h);
            next[static_cast<std::size_t>(j)] = static_cast<double>(box / (2 * h) + ends / (4 * h));
        }
        kernel = std::move(next);
    }
    return kernel;
}

// The whole kernel of 2M + 1 points must not overlap itself round the circle of `count`
// frequencies: widths 3 and 3 give M = 2 and need 5 values. The sum is in long long so that large
// widths do not overflow it.
bool kernel_fits(const std::vector<int>& widths, int count)
{
    long long m = 0;
    for (int w : widths)
        m += (w - 1) / 2;
    return 2 * m + 1 <= count;
}

// `ranked_waves` holds frequency indices from 1, strongest first as far as the selection of the
// first six is concerned. A series too short for the kernel returns early with empty point vectors
// and no progress phase opened. Throws std::bad_alloc when a transform has no room.
SmoothedSpectrum compute_smoothed_spectrum(const double* values, int count,
                                           const SmoothingSettings& settings,
                                           const std::vector<int>& ranked_waves,
                                           ProgressSink* progress)
{
    const auto step = [progress] {
        if (progress != nullptr)
            progress->advance(1);
    };
    SmoothedSpectrum r;
    const int n = count;
    r.count = n;
    r.settings = settings;
    const double p = settings.taper;
    // The number of values tapered at each end, rounded down: 100 values with a taper of 0.25 give
    // 25 at the start and 25 at the end.
    r.taper_count = static_cast<int>(std::floor(n * p));
    // Tested before the kernel is built, so widths far beyond the series do not cost a huge
    // allocation.
    const bool fits = n >= 3 && kernel_fits(settings.widths, n);
    r.kernel = fits ? daniell_kernel(settings.widths) : std::vector<double>{1.0};
    r.u2 = 1 - 1.25 * p;
    r.u4 = 1 - (93.0 / 64.0) * p;
    // Sums over the full kernel from its stored half: c_0 counts once, the others twice. For {0.5,
    // 0.25} the squares give 0.375 and the moment 0.5833, so without a taper df = 2 / 0.375 = 5.33
    // and the bandwidth is 0.764 / n.
    double squares = r.kernel[0] * r.kernel[0];
    double moment = r.kernel[0] / 12;
    for (std::size_t j = 1; j < r.kernel.size(); ++j) {
        const double c = r.kernel[j];
        const double jd = static_cast<double>(j);
        squares += 2 * c * c;
        moment += 2 * c * (jd * jd + 1.0 / 12);
    }
    r.df = 2 / squares / (r.u4 / (r.u2 * r.u2));
    r.bandwidth = std::sqrt(moment) / n;
    r.chi2_lower = chi2_quantile(r.df, 0.025);
    r.chi2_upper = chi2_quantile(r.df, 0.975);

    if (!fits) {
        r.fisher_g = not_a_number;
        r.fisher = fisher_g_tails(0, not_a_number);
        return r;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t points = un / 2;
    RealTransform transform(n);
    // Opened after the first transform is planned, so a lack of room there leaves no phase half
    // done. The four step() calls below must match this total.
    if (progress != nullptr)
        progress->start(4);
    long double total = 0;
    for (std::size_t t = 0; t < un; ++t)
        total += values[t];
    const double mean = static_cast<double>(total / n);

    // Fisher's test on the untapered periodogram.
    for (std::size_t t = 0; t < un; ++t)
        transform.in[t] = values[t] - mean;
    std::vector<double> ordinates;
    transform.periodogram(ordinates);
    // Leaves out frequency 0 and, for even n, the last one at n / 2, whose ordinate follows
    // another distribution: n = 10 tests 4 ordinates though it has 5 points.
    r.fisher_ordinates = (n - 1) / 2;
    long double sum = 0;
    // Starting below zero lets even a zero ordinate become the peak; the strict comparison keeps
    // the lowest frequency among equals.
    double largest = -1;
    for (std::int64_t k = 1; k <= r.fisher_ordinates; ++k) {
        const double v = ordinates[static_cast<std::size_t>(k)];
        sum += v;
        if (v > largest) {
            largest = v;
            r.fisher_peak = static_cast<int>(k);
        }
    }
    // A constant series leaves no variation to divide by, so g is NaN instead of a quotient by
    // zero.
    r.fisher_g = sum > 0 ? static_cast<double>(largest / sum) : not_a_number;
    r.fisher = fisher_g_tails(r.fisher_ordinates, r.fisher_g);
    step();

    // The tapered periodogram (the same when nothing is tapered).
    if (r.taper_count > 0) {
        const int m = r.taper_count;
        // Weights rise from the edge inwards and are applied to both ends alike: m = 2 gives 0.146
        // and 0.854. The buffer still holds the centred values from Fisher's test, and the mean is
        // not removed again after weighting.
        for (int t = 1; t <= m; ++t) {
            const double w = 0.5 * (1 - std::cos(std::numbers::pi * (2 * t - 1) / (2.0 * m)));
            transform.in[static_cast<std::size_t>(t - 1)] *= w;
            transform.in[un - static_cast<std::size_t>(t)] *= w;
        }
        transform.periodogram(ordinates);
    }
    // Reported even when nothing was tapered, so that the phase still adds up to its total.
    step();
    // I_0 becomes the mean of I_1 and I_(N-1), which are equal for a real series.
    ordinates[0] = ordinates[1];

    // The kernel's size is M + 1, so the limit of 65 full points becomes 33 stored ones, M = 32.
    const std::vector<double> smoothed = r.kernel.size() <= (direct_kernel_limit + 1) / 2
                                             ? convolve_direct(ordinates, n, r.kernel)
                                             : convolve_fourier(ordinates, n, r.kernel);
    step();
    r.raw.resize(points);
    r.density.resize(points);
    r.lower_95.resize(points);
    r.upper_95.resize(points);
    // Division by u2 makes up for the power the taper removed. `ordinates` begins at frequency 0
    // and `smoothed` at frequency 1, hence the different indices.
    for (std::size_t i = 0; i < points; ++i) {
        r.raw[i] = ordinates[i + 1] / r.u2;
        r.density[i] = smoothed[i] / r.u2;
        // The larger quantile gives the lower bound and the smaller one the upper bound, because
        // they divide.
        r.lower_95[i] = r.df * r.density[i] / r.chi2_upper;
        r.upper_95[i] = r.df * r.density[i] / r.chi2_lower;
    }

    step();
    for (int index : ranked_waves) {
        if (r.waves.size() == 6)
            break;
        // An index outside 1 .. n/2 is passed over without using up one of the six places.
        if (index < 1 || static_cast<std::size_t>(index) > points)
            continue;
        WaveAgainstDensity w;
        w.index = index;
        w.frequency = static_cast<double>(index) / n;
        w.period = static_cast<double>(n) / index;
        const std::size_t i = static_cast<std::size_t>(index) - 1;
        w.ratio = r.raw[i] / r.density[i];
        r.waves.push_back(w);
    }
    return r;
}

namespace {

// The step between the points the table lists.
std::size_t table_step(std::size_t points)
{
    // Rounds the division up so that the table stays within the limit: if the limit were 100, 250
    // points would give a step of 3 and 84 rows.
    const auto limit = static_cast<std::size_t>(table_points_limit);
    return points <= limit ? 1 : (points + limit - 1) / limit;
}

std::string widths_text(const std::vector<int>& widths)
{
    // An empty list is written "0", the same answer parse_kernel_widths() reads as no smoothing.
    if (widths.empty())
        return "0";
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i)
        c_append(text, i == 0 ? "%i" : " %i", widths[i]);
    return text;
}

// "%.*g" with fixed spellings of the non-numbers and infinities.
std::string number(double v, int digits = 10)
{
    // The C library's spelling of these values varies between platforms, for instance in the sign
    // of a NaN, and the report's bytes should not.
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return c_format("%.*g", digits, v);
}

using R = SmoothedSpectrum;
// The rows' order is the order of the keys. Lambdas without captures convert to the plain function
// pointers KeyRow holds.
constexpr KeyRow<R> summary_keys[] = {
    {"points", [](const R& r) { return static_cast<double>(r.density.size()); }},
    {"df", [](const R& r) { return r.df; }},
    {"bandwidth", [](const R& r) { return r.bandwidth; }},
    {"fisher_g", [](const R& r) { return r.fisher_g; }},
    {"fisher_p_value", [](const R& r) { return r.fisher.upper; }},
};

} // namespace

ResultDescription describe_smoothed_spectrum(const SmoothedSpectrum& r)
{
    ResultDescription d;
    d.word = smoothed_spectrum_word;
    d.report_name = smoothed_spectrum_report_name;
    std::string& out = d.report;
    const std::size_t points = r.density.size();
    const double p = r.settings.taper;
    c_append(out, "Spettro smussato di una serie di %i valori\r\n", r.count);
    out +=
        "Stima: la serie meno la sua media (senza togliere il trend, senza aggiungere valori),\r\n";
    c_append(out, "rastremata a coseno sui primi e gli ultimi m = %i valori (proporzione %s),\r\n",
             r.taper_count, number(p).c_str());
    out += "I(k) = |somma di w(t) x(t) exp(-2 pi i k t / N)|^2 / N alle frequenze k/N,\r\n";
    out +=
        "I(0) sostituito dalla media di I(1) e I(N-1); la stima e' la convoluzione circolare\r\n";
    c_append(out, "di I con il nucleo, divisa per u2 = 1 - 5p/4 = %s (u4 = 1 - 93p/64 = %s).\r\n",
             number(r.u2).c_str(), number(r.u4).c_str());
    // From the stored half of M + 1 coefficients: {0.5, 0.25} prints 3 coefficients, from -1 to 1.
    // The minus sign is part of the format because the size is unsigned.
    c_append(out, "Nuclei di Daniell modificati: %s (%zu coefficienti, da -%zu a %zu)\r\n",
             widths_text(r.settings.widths).c_str(), 2 * r.kernel.size() - 1, r.kernel.size() - 1,
             r.kernel.size() - 1);
    c_append(out, "Gradi di liberta' = 2 / somma c(j)^2 / (u4 / u2^2) = %s\r\n",
             number(r.df).c_str());
    c_append(
        out,
        "Ampiezza di banda = radice(somma c(j) (j^2 + 1/12)) / N = %s cicli per osservazione\r\n",
        number(r.bandwidth).c_str());
    c_append(out,
             "Banda al 95%%: [gl s / chi2(gl; 0.975), gl s / chi2(gl; 0.025)], chi2 = %s e %s\r\n",
             number(r.chi2_upper).c_str(), number(r.chi2_lower).c_str());
    out += "\r\n";
    c_append(out,
             "Test di Fisher dell'onda dominante (periodogramma senza rastremazione, "
             "m = %lld ordinate):\r\n",
             static_cast<long long>(r.fisher_ordinates));
    // With no values or no peak found, the frequency or period is printed as "nan" instead of
    // dividing by zero.
    c_append(
        out, "g = max I(k) / somma I(k) = %s alla frequenza %s (periodo %s)\r\n",
        number(r.fisher_g).c_str(),
        number(r.count > 0 ? static_cast<double>(r.fisher_peak) / r.count : not_a_number).c_str(),
        number(r.fisher_peak > 0 ? static_cast<double>(r.count) / r.fisher_peak : not_a_number)
            .c_str());
    c_append(out, "p = P(G > g) = %s\r\n", number(r.fisher.upper).c_str());
    out += "(somma esatta dei termini con j g < 1, in logaritmi; dove si cancellerebbero,\r\n";
    out += "1 meno la coda inferiore, calcolata per ricorsione della B-spline o per inversione\r\n";
    out += "di Fourier della somma inclinata di uniformi)\r\n";
    out += "\r\n";
    out += "Onde principali: frequenza, periodo, ordinata / densita' stimata\r\n";
    for (std::size_t k = 0; k < r.waves.size(); ++k) {
        const WaveAgainstDensity& w = r.waves[k];
        c_append(out, "(%zu) indice %i\t%s\t%s\t%s\r\n", k + 1, w.index,
                 number(w.frequency).c_str(), number(w.period).c_str(), number(w.ratio).c_str());
    }
    out += "\r\n";
    const std::size_t step = table_step(points);
    if (step > 1)
        c_append(out, "Tabella: un punto ogni %zu dei %zu\r\n", step, points);
    out += "Frequenza\tPeriodo\tGrezzo\tStima\tInferiore\tSuperiore\r\n";
    // The keys below use the same step, so table and keys cover the same points. The first point
    // is listed whatever the step; the last one only when the step lands on it.
    for (std::size_t i = 0; i < points; i += step) {
        const double f = static_cast<double>(i + 1) / r.count;
        c_append(out, "%s\t%s\t%s\t%s\t%s\t%s\r\n", number(f).c_str(), number(1 / f).c_str(),
                 number(r.raw[i]).c_str(), number(r.density[i]).c_str(),
                 number(r.lower_95[i]).c_str(), number(r.upper_95[i]).c_str());
    }

    ResultKeys& keys = d.keys;
    // Five summary keys and five for each listed point; points / step + 1 is at least the number
    // of rows, so the vector does not grow while it is filled.
    keys.reserve(5 + 5 * (points / step + 1));
    append_keys(keys, summary_keys, r);
    for (std::size_t i = 0; i < points; i += step) {
        // The index in the key is the point's position from 0, not the row's number: with a step
        // of 3 the keys run frequency[0], frequency[3], and so on, and frequency[3] is 4 / N.
        keys.push_back({indexed_key("frequency", i), static_cast<double>(i + 1) / r.count, {}});
        keys.push_back({indexed_key("raw", i), r.raw[i], {}});
        keys.push_back({indexed_key("density", i), r.density[i], {}});
        keys.push_back({indexed_key("lower_95", i), r.lower_95[i], {}});
        keys.push_back({indexed_key("upper_95", i), r.upper_95[i], {}});
    }
    return d;
}

} // namespace quilmor
