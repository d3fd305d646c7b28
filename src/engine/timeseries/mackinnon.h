// MacKinnon's response surfaces for the Dickey-Fuller t statistic (one variable, no
// cointegration): the p-value from the asymptotic distribution function (MacKinnon 1994) and the
// finite-sample critical values (MacKinnon 2010).
#pragma once

namespace quilmor {

// The deterministic terms of a unit-root regression.
enum class UnitRootCase {
    constant,       // "c"
    constant_trend, // "ct"
};

// P(tau < statistic) under the unit root: Phi(g0 + g1 tau + g2 tau^2) for tau up to tau*
// (-1.61 for "c", -2.89 for "ct"), Phi(g0 + g1 tau + g2 tau^2 + g3 tau^3) above it; 0 below
// tau_min, 1 above tau_max (MacKinnon 1994, Table 3, N = 1).
double mackinnon_p_value(double statistic, UnitRootCase terms);

// The critical value at level 1, 5 or 10 (per cent) for a regression of `observations`
// observations: b_inf + b1 / T + b2 / T^2 + b3 / T^3 (MacKinnon 2010, Table 2, N = 1); not a
// number for another level or T < 1.
double mackinnon_critical_value(int level, int observations, UnitRootCase terms);

} // namespace quilmor
