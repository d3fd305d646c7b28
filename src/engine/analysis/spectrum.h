// Autocorrelation of a series, its cosine-transform spectrum, and the ranking of its waves
// (frequency indices) by spectral strength.
#pragma once

#include "analysis/progress_sink.h"
#include "analysis/statistics.h"

#include <cstddef>

namespace quilmor {

// Series up to this length are summed directly; longer ones go through the Fourier transform.
inline constexpr int direct_sums_limit = 2048;

enum class SpectrumMethod {
    automatic, // direct sums up to direct_sums_limit values, the Fourier transform above
    direct_sums,
    fourier_transform,
};

// What compute_autocorrelation_spectrum answers besides its arrays.
struct SpectrumLayout {
    double angular_step = 0; // omega = 2 pi / n, the angular frequency of index 1
    int point_count = 0;     // n / 2, the entries of the spectrum and wave index arrays
    // False when FFTW made no plan for the Fourier path: the autocorrelation and spectrum then
    // hold non-numbers.
    bool complete = true;
};

// Fills, for x = values[0 .. count-1] (count >= 1) with m = stats.mean of the same values and
// Q = sum of (x_t - m)^2, the sum of squared deviations (taken here from the deviations that the
// lags use, so that r_0 is 1 exactly, and so that deviations up to the largest doubles give the
// right r and S where stats.sum_sq_dev overflows; deviations no double holds give non-numbers):
// - autocorrelation[k], k = 0 .. n-1: r_k = sum over t = k .. n-1 of (x_t - m)(x_{t-k} - m),
//   divided by Q (not by n nor the variance, and not rescaled for the shorter overlap);
// - spectrum[i-1], i = 1 .. n/2: S_i = 0.5 + sum over j = 1 .. n-1 of r_j cos(i omega j);
// - wave_indices[0 .. n/2-1]: the indices 1 .. n/2 ranked by rank_waves (strongest last).
// The direct sums run over t descending and j ascending. The Fourier path computes the same
// quantities (through the periodogram of the deviations, S_i = 0.5 + (|D(i omega)|^2 - c_0)/2Q,
// on deviations scaled by a power of two so that it is finite wherever the direct sums are)
// and agrees with the direct sums to about 1e-12 of the largest entry; lengths with a prime
// factor above 13 take the chirp-z transform for the spectrum (even lengths on pairs of values,
// odd ones split by their odd factors up to 13 into sub-series where they have some, whole
// where not). Long series are transformed on several threads; FFTW keeps the plans of the
// latest length only. When stats.range is 0 (a constant series, or a single value) every r_k and
// S_i is not a number and the ranking stays 1 .. n/2. Reports two phases to `progress` (may be
// null): n steps for the lags, then n/2 steps for the frequencies (the Fourier path reports each
// phase in one batch); an empty phase (n/2 = 0) is not started. Throws std::bad_alloc when its
// working storage or room for FFTW's tables cannot be had: about 2n doubles besides the output
// arrays (which the chirp-z path uses as scratch before it writes them), 4.5n for odd lengths with
// no odd factor up to 13 (such as primes).
// When `autocorrelation_room` (the doubles that `autocorrelation` holds, 64-byte aligned as the
// transforms' buffers are) is at least transform_room(count), the lags' transform runs there in
// place of working storage of its own (2n doubles), and so does the spectrum's chirp-z work before
// it on pairs of values and on sub-series (after the n entries); the pages beyond the first n
// doubles are the ranking's working storage, then given back to the system. On the Fourier path
// the pages of wave_indices (8 MB or more of them) are given back while the transforms run, every
// entry being written by the ranking after them.
SpectrumLayout compute_autocorrelation_spectrum(const double* values, const SeriesStatistics& stats,
                                                double* autocorrelation, double* spectrum,
                                                int* wave_indices, int count,
                                                ProgressSink* progress = nullptr,
                                                SpectrumMethod method = SpectrumMethod::automatic,
                                                std::size_t autocorrelation_room = 0);

// The doubles that the autocorrelation of `count` values may hold so that the transforms of the
// automatic method run in it: twice the lags' transform's points (2 count for lengths whose
// transform gives the spectrum too, twice the smooth length above count for the others; for
// three sub-series as far as their chirp-z work reaches after the count entries, a little more),
// count where they need other storage (the whole series' chirp-z transform) or there are none.
std::size_t transform_room(int count);

// Orders wave_indices[0 .. point_count-1] (which it fills with 1 .. point_count) so that the
// spectrum values spectrum[index - 1] ascend: the result of a bubble sort that swaps two
// neighbours only when the left value is strictly greater. So equal values keep the lower index
// in front, and a non-number never moves and no entry passes it; the entries between two
// non-numbers are sorted among themselves. Long runs are radix-sorted on the values' bits (with
// -0 equal to +0), with 16 bytes a point of working storage, in O(p) time but for values too
// close for the high bits of their keys that the sort keeps, put in order among themselves after.
// The working storage is `room` when it holds room_bytes >= 16 point_count bytes, 8-byte aligned
// (its bytes are overwritten, and some of its pages given back to the system), else storage of
// its own. A long run's indices are written only in its sort's last pass, after the pages of the
// half of the lent storage that pass no longer needs have been given back.
void rank_waves(const double* spectrum, int* wave_indices, int point_count, void* room = nullptr,
                std::size_t room_bytes = 0);

} // namespace quilmor
