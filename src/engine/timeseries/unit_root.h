// The unit-root tests of a series: augmented Dickey-Fuller, KPSS and Phillips-Perron, each for a
// constant and for a constant and trend, with their p-values; the report "QLradici.txt" and the
// `print unit_root` keys.
#pragma once

#include "analysis/result_report.h"
#include "timeseries/mackinnon.h"

#include <cstddef>
#include <limits>
#include <string>

namespace quilmor {

// A test of the Dickey-Fuller family for one case of deterministic terms.
struct DickeyFullerTest {
    UnitRootCase terms = UnitRootCase::constant;
    bool too_short = false; // fewer observations than the regression's parameters + 2
    bool defined = false;   // the statistic is a number (not a constant series, an exact fit)
    bool automatic = false; // ADF: the lag order chosen by the AIC
    int lags = 0;           // ADF: k; Phillips-Perron: the Bartlett truncation l
    int most_lags = 0;      // ADF automatic: the largest k tried
    int observations = 0;   // T, the regression's
    int first = 0;          // the regression's first t (1-based)
    double coefficient = std::numeric_limits<double>::quiet_NaN(); // gamma (ADF), rho (PP)
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double p_value = std::numeric_limits<double>::quiet_NaN();
    double critical_1 = std::numeric_limits<double>::quiet_NaN();
    double critical_5 = std::numeric_limits<double>::quiet_NaN();
    double critical_10 = std::numeric_limits<double>::quiet_NaN();
};

struct KpssTest {
    bool too_short = false;
    bool defined = false;
    int lags = 0;
    int observations = 0;
    double long_run_variance = std::numeric_limits<double>::quiet_NaN();
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double p_value = std::numeric_limits<double>::quiet_NaN();
};

struct UnitRootTests {
    int observations = 0; // N
    DickeyFullerTest adf_c;
    DickeyFullerTest adf_ct;
    KpssTest kpss_level;
    KpssTest kpss_trend;
    DickeyFullerTest pp_c;
    DickeyFullerTest pp_ct;
};

// The automatic ADF's largest lag order for n values before the sample's limit:
// floor(12 (n / 100)^(1/4)), exactly.
int adf_most_lags(int n);

// The Bartlett truncation of the KPSS and Phillips-Perron long-run variances for T observations:
// floor(4 (T / 100)^(1/4)), exactly.
int bartlett_lags(int observations);

// All six tests of y_1 .. y_n (y[0 .. n-1]); adf_lags < 0 chooses the ADF lag order by the AIC.
// ADF: Delta y_t = alpha [+ beta t] + gamma y_(t-1) + sum_(i=1..k) delta_i Delta y_(t-i) + e_t
// over t = k + 2 .. n, tau = gamma / se(gamma); the automatic order compares k = 0 .. k_max on
// t = k_max + 2 .. n by -2 log L + 2 (the coefficients), the Gaussian likelihood, k_max =
// adf_most_lags(n) cut so that the largest model keeps parameters + 2 observations, and fits the
// chosen k again on t = k + 2 .. n. KPSS: eta = sum S_t^2 / (T^2 s^2) for the residuals of y on
// 1 (level) or 1 and t (trend), s^2 the Bartlett long-run variance to bartlett_lags(T).
// Phillips-Perron: Z_t of y_t = alpha [+ beta t] + rho y_(t-1) + u_t over t = 2 .. n. The
// regressions are solved from their cross products, formed from the centred data (for the
// tests with a trend, the series and its differences less their own lines) with the lagged
// products of the differences by lag, corrected at the sample's ends, and factored in long
// double after scaling each column to unit length.
UnitRootTests run_unit_root_tests(const double* y, std::size_t n, int adf_lags);

// The report and keys; `series_name` names the series in the heading (empty: none).
ResultDescription describe_unit_root_tests(const UnitRootTests& tests,
                                           const std::string& series_name);

inline constexpr const char* unit_root_report_name = "QLradici.txt";
inline constexpr const char* unit_root_result_word = "unit_root";

} // namespace quilmor
