// Forecasts of a fitted seasonal ARIMA on the original scale of the series, with their exact
// finite-sample standard errors and 80 % and 95 % intervals.
#pragma once

#include "timeseries/arima.h"

#include <cstddef>
#include <vector>

namespace quilmor {

struct ArimaForecast {
    bool ok = false;
    std::vector<double> point, standard_error;
    std::vector<double> lower_80, upper_80, lower_95, upper_95;
};

// Forecasts y for 1 .. horizon steps after its last value from `fit` (fitted to y). The point
// forecasts are the best linear predictions from all of w (the innovations algorithm carried on
// past the data) turned back into y by the differencing; their variances are
//     sigma^2 sum_(j=0..h-1) (sum_(r=0..j) chi_r theta_(n+h-r-1, j-r))^2 v_(n+h-j-1),
// chi the coefficients of 1 / (phi(z) Phi(z^s) (1 - z)^d (1 - z^s)^D), the first d + sD values
// of y taken as uncorrelated with w. The intervals are normal, point -+ z se.
ArimaForecast forecast_arima(const std::vector<double>& y, const ArimaFit& fit,
                             std::size_t horizon);

} // namespace quilmor
