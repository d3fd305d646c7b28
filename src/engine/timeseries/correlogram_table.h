// The correlogram table: autocorrelation, partial autocorrelation and the Ljung-Box test lag by
// lag, its report "QLcorrel.txt" and its `print correlogram` keys.
#pragma once

#include "analysis/result_report.h"

#include <span>
#include <string>
#include <vector>

namespace quilmor {

// The table's lags, entry k for lag k (entry 0 unused).
struct CorrelogramTable {
    int observations = 0; // N
    int lags = 0;         // L
    std::vector<double> acf;
    std::vector<double> pacf;
    std::vector<double> ljung_box_q;       // N (N + 2) sum_{j=1..k} r_j^2 / (N - j)
    std::vector<double> ljung_box_p_value; // P(chi^2 with k degrees of freedom > Q_k)
};

// The number of lags the table proposes for n values: min(n - 1, max(10, floor(10 log10 n))).
int proposed_correlogram_lags(int n);

// The most lags the table takes: min(n - 1, 400).
int most_correlogram_lags(int n);

// The table of lags 1 .. lags of a series of n values whose autocorrelations are r (at least
// lags + 1 entries, r_0 first); lags is cut to most_correlogram_lags(n).
CorrelogramTable compute_correlogram_table(std::span<const double> r, int n, int lags);

// The report and keys: `series_name` names the series in the report's heading (empty: none).
ResultDescription describe_correlogram_table(const CorrelogramTable& table,
                                             const std::string& series_name);

inline constexpr const char* correlogram_report_name = "QLcorrel.txt";
inline constexpr const char* correlogram_result_word = "correlogram";

} // namespace quilmor
