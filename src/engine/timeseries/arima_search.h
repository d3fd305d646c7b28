// The automatic order of a seasonal ARIMA: d by successive KPSS level tests at 5 %, then every
// model of small order fitted and the smallest AICc chosen.
#pragma once

#include "analysis/progress_sink.h"
#include "timeseries/arima.h"

#include <cstddef>
#include <vector>

namespace quilmor {

// The 5 % critical value of the KPSS level statistic (Kwiatkowski, Phillips, Schmidt and Shin).
inline constexpr double kpss_level_critical_5 = 0.463;

// The Bartlett truncation for T observations: floor(4 (T / 100)^(1/4)), exactly (the unit-root
// tests' bartlett_lags).
int kpss_bartlett_lags(std::size_t observations);

// The KPSS level statistic of x as the unit-root tests compute it: sum S_t^2 / (T^2 s^2), S_t
// the partial sums of x less its mean, s^2 the Bartlett long-run variance to
// kpss_bartlett_lags(T). NaN for fewer than 3 values or a constant series.
double kpss_level_statistic(const std::vector<double>& x);

// The differences d (0 to 2) that KPSS level tests at 5 % choose for y after D seasonal ones:
// the smallest whose differences are not rejected as level-stationary. The statistics after 0,
// 1, ... differences go to `statistics`.
int choose_differences(const std::vector<double>& y, int seasonal_d, int period,
                       std::vector<double>& statistics);

// One model of the search with its criterion.
struct ArimaCandidate {
    ArimaOrder order;
    bool fitted = false;
    double aicc = 0;
};

struct ArimaSearch {
    int d = 0;                              // the differences chosen (or given)
    std::vector<double> kpss_statistics;    // of (1 - B^s)^D y after 0, 1, ... differences
    std::vector<ArimaCandidate> candidates; // every model tried, smallest AICc first among fitted
    std::size_t fitted = 0;
    bool found = false; // some model was fitted; candidates[0] is the chosen one
};

// Chooses d by choose_differences when `choose_d` (else order.d is kept), then fits every model
// with p, q <= 5 and, with a season, P, Q <= 2, p + q + P + Q <= 8, on as many threads as the
// machine has, each by fit_arima, with a mean when d + D = 0, and ranks them by AICc (fewer
// coefficients first among equal ones). `progress`, when given, sees one phase of one step per
// model tried, all reported from the calling thread.
ArimaSearch search_arima_order(const std::vector<double>& y, ArimaOrder order, bool choose_d,
                               ProgressSink* progress = nullptr);

} // namespace quilmor
