// The partial autocorrelations of a series, from its autocorrelations.
#pragma once

#include <span>
#include <vector>

namespace quilmor {

// The lags the partial autocorrelation chart and `print pacf` show of a series of n values:
// min(n - 1, 400), 0 when n < 2.
int partial_autocorrelation_lags(int n);

// phi_kk for k = 1 .. lags by the Durbin-Levinson recursion on r_0 = 1, r_1 .. r_lags (the
// program's autocorrelations, divisor the sum of squared deviations), in long double:
// phi_kk = (r_k - sum_{j<k} phi_{k-1,j} r_{k-j}) / v_{k-1}, v_k = v_{k-1} (1 - phi_kk^2), v_0 = 1.
// Entry k holds lag k and entry 0 is 1. Every entry is not a number once r is not a number or
// v is no longer positive (a constant series). `r` holds at least lags + 1 entries.
std::vector<double> compute_partial_autocorrelation(std::span<const double> r, int lags);

} // namespace quilmor
