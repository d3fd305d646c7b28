// The spectrum by the chirp-z transform: the whole series, its pairs, or its sub-series.
#include "analysis/chirp_spectrum.h"

#include "analysis/parallel_pieces.h"
#include "analysis/unit_roots.h"

#include <vector>

namespace quilmor {
namespace {

// Writes a_t = x(t) w_t for t = 0 .. count - 1 into work and zeros up to `size`, where x(t) is
// the real value value(t).
template <class Value>
void write_chirped_values(double* work, std::ptrdiff_t size, const Chirp& chirp,
                          std::ptrdiff_t count, const Value& value)
{
    in_parallel(static_cast<std::size_t>(count), [&](std::size_t begin, std::size_t end) {
        chirp.run(begin, end, [&](std::size_t t, double re, double im) {
            const double v = value(static_cast<std::ptrdiff_t>(t));
            work[2 * t] = v * re;
            work[2 * t + 1] = v * im;
        });
    });
    // The tail must be cleared on every call: the same buffer held the kernel just before, and
    // leftovers past `count` would enter the convolution as extra values.
    clear_points(work, count, size);
}

} // namespace

std::ptrdiff_t real_chirp_length(std::ptrdiff_t length)
{
    // Bins 0 .. n/2 against times 0 .. n - 1 give lags from -(n - 1) to n/2, which is n + n/2
    // distinct places; for n = 7 these are -6 .. 3, ten in all.
    return small_factor_length(length + length / 2);
}

bool spectrum_by_chirp(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       double* work)
{
    const int p = n / 2;
    const std::ptrdiff_t size = real_chirp_length(n);
    // Planned before anything is put into `work`, because FFTW can overwrite an array while
    // planning on it.
    ChirpConvolution convolution(size, work, plan_cache().chirp);
    if (!convolution.ok())
        return false;
    const Chirp chirp(n);
    write_kernel(work, size, chirp, p, n - 1);
    // Moves the kernel's transform out of `work` so that the values can take its place. From here
    // until run() has finished, r and s belong to the convolution, so no result may be written to
    // s earlier.
    convolution.keep_kernel(false, {LentSpan{r, static_cast<std::size_t>(n)},
                                    LentSpan{s, static_cast<std::size_t>(p)}});
    write_chirped_values(work, size, chirp, n, d);
    convolution.run();
    const double scale = static_cast<double>(size);
    in_parallel(static_cast<std::size_t>(p), [&](std::size_t begin, std::size_t end) {
        // Bin 0 is passed over, having no place in s; for n = 7 the bins are 1 .. 3, stored at
        // s[0] .. s[2].
        for (std::size_t i = begin + 1; i <= end; ++i) {
            const double re = work[2 * i] / scale;
            const double im = work[2 * i + 1] / scale;
            // |X_i|^2 is c0 plus twice the cosine sum over the positive lags. Taking c0 away and
            // halving leaves that sum, divided by q, and 0.5 restores lag zero at half weight. q
            // must not be zero.
            s[i - 1] = (re * re + im * im - c0) / (2 * q) + 0.5;
        }
    });
    return true;
}

std::ptrdiff_t split_factor(std::ptrdiff_t n)
{
    std::ptrdiff_t f = 1;
    for (std::ptrdiff_t prime : {3, 5, 7, 11, 13})
        while ((n / f) % prime == 0 && f * prime <= largest_split)
            f *= prime;
    return f;
}

bool spectrum_by_split(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       std::ptrdiff_t f, double* work, LentSpan spare)
{
    const int p = n / 2;
    const std::ptrdiff_t n2 = n / f;
    const std::ptrdiff_t p2 = n2 / 2;
    // s is lent to the kernel for all the sub-series, so it is filled only after the loop over
    // `a`. r can't be lent too, as it collects the columns meanwhile.
    const FullChirp chirp(n2, work, plan_cache().chirp,
                          {spare, LentSpan{s, static_cast<std::size_t>(p)}});
    if (!chirp.ok())
        return false;
    // Column k2 >= 1 at r[2 f (k2 - 1)], column 0 here.
    std::vector<double> column0(2 * static_cast<std::size_t>(f));
    const auto column = [&](std::size_t k2) {
        return k2 == 0 ? column0.data() : r + 2 * f * static_cast<std::ptrdiff_t>(k2 - 1);
    };
    for (std::ptrdiff_t a = 0; a < f; a += 2) {
        const std::ptrdiff_t b = a + 1;
        if (b < f) {
            chirp.transform([&](std::ptrdiff_t t2, double& re, double& im) {
                re = d(f * t2 + a);
                im = d(f * t2 + b);
            });
        } else {
            chirp.transform([&](std::ptrdiff_t t2, double& re, double& im) {
                re = d(f * t2 + a);
                im = 0;
            });
        }
        // The bins are copied out before the next pass, whose transform overwrites `work`.
        in_parallel(static_cast<std::size_t>(p2 + 1), [&](std::size_t begin, std::size_t end) {
            for (std::size_t k2 = begin; k2 < end; ++k2) {
                const double* zk = work + 2 * k2;
                // The remainder makes k2 = 0 its own partner, where n2 - k2 would be one past the
                // last bin.
                const double* zj = work + 2 * ((n2 - static_cast<std::ptrdiff_t>(k2)) % n2);
                double* to = column(k2);
                if (b < f) {
                    const RealPair y = separate_real_pair(zk, zj);
                    to[2 * a] = y.a_re;
                    to[2 * a + 1] = y.a_im;
                    to[2 * b] = y.b_re;
                    to[2 * b + 1] = y.b_im;
                } else {
                    to[2 * a] = zk[0];
                    to[2 * a + 1] = zk[1];
                }
            }
        });
    }
    const UnitRoots roots(n);
    const UnitRoots small_roots(f);
    // Holds exp(-2 pi i m / f) for the f values of m that t1 k1 can take modulo f.
    std::vector<double> turns(2 * static_cast<std::size_t>(f));
    for (std::ptrdiff_t m = 0; m < f; ++m)
        small_roots.at(m, turns[2 * m], turns[2 * m + 1]);
    in_parallel(static_cast<std::size_t>(p2 + 1), [&](std::size_t begin, std::size_t end) {
        // One buffer for each piece, since pieces may run at the same time.
        std::vector<double> u(2 * static_cast<std::size_t>(f));
        for (std::size_t k2 = begin; k2 < end; ++k2) {
            const double* y = column(k2);
            for (std::ptrdiff_t t1 = 0; t1 < f; ++t1) {
                double wr = 0;
                double wi = 0;
                roots.at(t1 * static_cast<std::ptrdiff_t>(k2), wr, wi);
                u[2 * t1] = wr * y[2 * t1] - wi * y[2 * t1 + 1];
                u[2 * t1 + 1] = wr * y[2 * t1 + 1] + wi * y[2 * t1];
            }
            for (std::ptrdiff_t k1 = 0; k1 < f; ++k1) {
                const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(k2) + n2 * k1;
                // Column 0 holds both k and n - k; each bin is written once.
                if (k == 0 || (k2 == 0 && k > p))
                    continue;
                double xr = 0;
                double xi = 0;
                std::ptrdiff_t m = 0;
                for (std::ptrdiff_t t1 = 0; t1 < f; ++t1) {
                    const double tr = turns[2 * m];
                    const double ti = turns[2 * m + 1];
                    xr += tr * u[2 * t1] - ti * u[2 * t1 + 1];
                    xi += tr * u[2 * t1 + 1] + ti * u[2 * t1];
                    m += k1;
                    // k1 is below f, so one subtraction keeps m equal to t1 k1 modulo f: for f =
                    // 45 and k1 = 30 it goes 0, 30, 15, 0.
                    if (m >= f)
                        m -= f;
                }
                // For n = 51, f = 3 and n2 = 17, k2 = 5 with k1 = 2 gives k = 39, stored as bin
                // 12. Column 12 lies beyond p2 = 8 and is not visited, so no two pieces write the
                // same bin.
                const std::ptrdiff_t bin = k <= p ? k : n - k;
                s[bin - 1] = (xr * xr + xi * xi - c0) / (2 * q) + 0.5;
            }
        }
    });
    return true;
}

std::ptrdiff_t paired_chirp_length(std::ptrdiff_t n)
{
    return FullChirp::size_for(n / 2);
}

bool spectrum_by_paired_chirp(const ScaledDeviations& d, double c0, double q, double* s, int n,
                              double* work, std::initializer_list<LentSpan> spare,
                              std::unique_ptr<FourStepTransform>& cached)
{
    const int h = n / 2;
    const FullChirp chirp(h, work, cached, spare);
    if (!chirp.ok())
        return false;
    chirp.transform([&](std::ptrdiff_t t, double& re, double& im) {
        re = d(2 * t);
        im = d(2 * t + 1);
    });
    const UnitRoots roots(n);
    in_parallel(static_cast<std::size_t>(h), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto k = static_cast<std::ptrdiff_t>(i) + 1; // bins 1 .. h
            // Z has period h, so k = h reads Z_0 both here and as its partner; its root is -1,
            // giving E_0 - O_0. For n = 6, k = 1 pairs Z_1 with Z_2 and k = 3 uses Z_0 twice.
            const double* zk = work + 2 * (k % h);
            const double* zj = work + 2 * ((h - k) % h);
            const auto [er, ei, or_, oi] = separate_real_pair(zk, zj);
            double wr = 0;
            double wi = 0;
            roots.at(k, wr, wi);
            const double xr = er + wr * or_ - wi * oi;
            const double xi = ei + wr * oi + wi * or_;
            s[k - 1] = (xr * xr + xi * xi - c0) / (2 * q) + 0.5;
        }
    });
    return true;
}

} // namespace quilmor
