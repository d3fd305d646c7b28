// The smoothed spectrum of a series: its tapered periodogram smoothed by modified Daniell
// kernels, with degrees of freedom, bandwidth and a 95 % confidence band, Fisher's test of the
// dominant wave, and the ratio of the program's six ranked waves to the smoothed density.
#pragma once

#include "analysis/fisher_test.h"
#include "analysis/progress_sink.h"
#include "analysis/result_report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// The report's file name and the word `print` names the result by.
inline constexpr char smoothed_spectrum_report_name[] = "QLspettro.txt";
inline constexpr char smoothed_spectrum_word[] = "smoothed_spectrum";

// The settings of the estimate: the widths of the modified Daniell kernels, convolved in turn
// (none: the raw periodogram), and the proportion p of the taper at each end.
struct SmoothingSettings {
    std::vector<int> widths;
    double taper = 0.1;
};

// Reads the kernels' answer: odd widths >= 1 separated by blanks ("3 3"), or "0" alone for the
// raw periodogram. Answers false (and leaves `widths` as it was) for anything else, the empty
// answer included.
bool parse_kernel_widths(std::string_view answer, std::vector<int>& widths);

// The kernel of these widths, coefficients c_0 .. c_M of c_j = c_-j, M the sum of the half-widths
// (w - 1) / 2: the modified Daniell kernel of width w = 2h + 1 has c_j = 1/(2h) for |j| < h and
// 1/(4h) at |j| = h (width 1: c_0 = 1), and the widths are convolved in turn. No width: c_0 = 1.
std::vector<double> daniell_kernel(const std::vector<int>& widths);

// One of the program's ranked waves against the estimate: its frequency index k (1 .. N/2),
// frequency k / N, period N / k, and its raw ordinate divided by the smoothed density there.
struct WaveAgainstDensity {
    int index = 0;
    double frequency = 0;
    double period = 0;
    double ratio = 0;
};

// The estimate for x_1 .. x_N (the conventions the report and the manual state):
// - x less its mean, not detrended, not padded; taper weights w_t = (1 - cos(pi (2t - 1) / (2m)))
//   / 2 for t = 1 .. m = floor(N p), mirrored at the end (w_(N+1-t) = w_t), 1 between;
// - I_k = |sum_t w_t x_t exp(-2 pi i k t / N)|^2 / N for k = 0 .. N - 1, I_0 replaced by the mean
//   of I_1 and I_(N-1);
// - raw[k-1] = I_k / u2 and density[k-1] = (sum_j c_|j| I_((k-j) mod N)) / u2 for k = 1 .. N/2,
//   u2 = 1 - 5p/4, u4 = 1 - 93p/64;
// - df = 2 / (sum_j c_j^2) / (u4 / u2^2), bandwidth = sqrt(sum_j c_j (j^2 + 1/12)) / N (cycles per
//   observation), sums over j = -M .. M;
// - lower_95, upper_95 = df density / chi2 quantile (df; 0.975 and 0.025);
// - Fisher's g over the untapered periodogram at k = 1 .. floor((N - 1) / 2), its peak index and
//   tails (fisher_g_tails).
struct SmoothedSpectrum {
    int count = 0; // N
    SmoothingSettings settings;
    int taper_count = 0; // m
    std::vector<double> kernel;
    double u2 = 1;
    double u4 = 1;
    double df = 0;
    double bandwidth = 0;
    double chi2_lower = 0; // the chi2 quantile at 0.025, which gives the upper end
    double chi2_upper = 0; // at 0.975, which gives the lower end
    std::vector<double> raw;
    std::vector<double> density;
    std::vector<double> lower_95;
    std::vector<double> upper_95;
    std::int64_t fisher_ordinates = 0; // m of Fisher's test
    int fisher_peak = 0;               // the index k of the largest ordinate
    double fisher_g = 0;
    FisherTails fisher;
    std::vector<WaveAgainstDensity> waves;
};

// Whether the kernel of these widths, 2M + 1 points, fits in the N = count frequencies.
bool kernel_fits(const std::vector<int>& widths, int count);

// The estimate of values[0 .. count-1] with these settings (taper in [0, 0.5]); fewer than three
// values or a kernel that does not fit give no points and no test; `ranked_waves` holds the
// frequency indices of the program's ranked waves, strongest first (at most six are taken). Reports
// one phase of four steps to `progress` (may be null): the two transforms, the smoothing, the band.
// Throws std::bad_alloc when its working storage (about 6N doubles) cannot be had.
SmoothedSpectrum compute_smoothed_spectrum(const double* values, int count,
                                           const SmoothingSettings& settings,
                                           const std::vector<int>& ranked_waves,
                                           ProgressSink* progress = nullptr);

// The most points the report's table and the keys list one by one; a longer estimate is listed
// every s-th point, s = ceil(points / table_points_limit), so that neither grows beyond a few MB.
inline constexpr int table_points_limit = 65536;

// The report "QLspettro.txt" and the keys of `print smoothed_spectrum`: points, df, bandwidth,
// fisher_g, fisher_p_value, then frequency[i], raw[i], density[i], lower_95[i], upper_95[i] for
// each point i listed (i = 0 .. points - 1, point i at frequency (i + 1) / N).
ResultDescription describe_smoothed_spectrum(const SmoothedSpectrum& result);

} // namespace quilmor
