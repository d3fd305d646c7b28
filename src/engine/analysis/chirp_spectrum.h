// The spectrum of a length with a prime factor above 13, by the chirp-z transform: of the whole
// series, of its pairs of values (even lengths), or of its sub-series (odd lengths split by their
// small odd factors).
#pragma once

#include "analysis/chirp_z.h"
#include "analysis/four_step_transform.h"

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace quilmor {

// The deviations d_t = x_t - m times `scale`, a power of two that brings the largest of them
// to between 1/2 and 1: the squared transform bins then stay far from overflow for any series
// whose direct sums are finite, and the scaling itself is exact.
struct ScaledDeviations {
    const double* values;
    double mean;
    double scale;
    double operator()(std::ptrdiff_t t) const { return (values[t] - mean) * scale; }
};

// Each of the paths below writes s[i-1] = (|X_i|^2 - c0) / 2q + 0.5 for the bins i = 1 .. n / 2
// of the n-point transform X of the deviations d, c0 being the sum of their squares and q the
// sum of the squared deviations on their scale. They use r (n doubles) and s as working storage
// before they write s, and answer false when FFTW made no plan.

// The length of the chirp-z transform of a real sequence of n = `length` values: with
// w_t = exp(-i pi t^2 / n), the n-point transform at bin i is
// X_i = w_i sum_t (x_t w_t) conj(w_{i-t}), a convolution that a smooth length M >= n + n / 2
// holds without wrapping for the bins 0 .. n / 2 asked for.
std::ptrdiff_t real_chirp_length(std::ptrdiff_t length);

// The spectrum by the chirp-z transform, for an odd length n with no small factor to split off:
// |w_i| = 1, so |X_i|^2 = |Y_i|^2 / M^2 with Y the unnormalised inverse transform of the
// product. `work` holds 2 real_chirp_length(n) doubles; the kernel's transform is kept in r, s
// and storage of its own.
bool spectrum_by_chirp(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       double* work);

// Odd lengths with small factors are split: n = f n2 with f made of the odd primes up to 13, at
// most this.
inline constexpr std::ptrdiff_t largest_split = 63;

// The factor f that an odd length n is split by (1 when it has no odd factor up to 13).
std::ptrdiff_t split_factor(std::ptrdiff_t n);

// The spectrum of an odd length n = f n2 (f > 1 from split_factor) in one step of decimation:
// the f real sub-series x_{f t2 + t1} (t1 = 0 .. f - 1) of n2 values each have the transforms
// Y_t1, taken two at a time as the parts of one complex sequence a + i b by the chirp-z
// transform (Y_a[k] = (Z_k + conj Z_{n2-k}) / 2, Y_b[k] = (Z_k - conj Z_{n2-k}) / 2i; the
// last one alone when f is odd), of which the bins k2 = 0 .. n2 / 2 are kept (in r, the bins
// of column k2 side by side). Then
// X_{k2 + n2 k1} = sum over t1 of exp(-2 pi i t1 k2 / n) exp(-2 pi i t1 k1 / f) Y_t1[k2],
// and since X_{n-k} = conj X_k the columns k2 = 0 .. n2 / 2 give every |X_k|^2. `work` holds
// 2 FullChirp::size_for(n2) doubles; the kernel's transform is kept in `spare` and s.
bool spectrum_by_split(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       std::ptrdiff_t f, double* work, LentSpan spare);

// The length of the chirp-z transform of spectrum_by_paired_chirp.
std::ptrdiff_t paired_chirp_length(std::ptrdiff_t n);

// The spectrum of an even length n, on the pairs z_t = d_2t + i d_2t+1 (t < h = n / 2): their
// h-point transform Z by the chirp-z transform, then X_k = E_k + exp(-2 pi i k / n) O_k with
// E_k = (Z_k + conj Z_{h-k}) / 2 and O_k = (Z_k - conj Z_{h-k}) / 2i. Half of the kernel's
// transform is kept, in the `spare` spans (in their order; s may be one of them, as it is
// written after) and storage of its own. `work` holds 2 paired_chirp_length(n) doubles; the
// transform is planned in `cached`.
bool spectrum_by_paired_chirp(const ScaledDeviations& d, double c0, double q, double* s, int n,
                              double* work, std::initializer_list<LentSpan> spare,
                              std::unique_ptr<FourStepTransform>& cached);

} // namespace quilmor
