// The inference of a fitted regression: goodness of fit, the F and t tests with their p-values,
// Durbin-Watson, the likelihood criteria and the Ljung-Box test of the residuals.
#pragma once

#include "regression/least_squares.h"
#include "regression/regression.h"

namespace quilmor {

// From a result whose parameters, fitted values and residuals are set (`y` its dependent, read in
// place). The distribution functions are Boost.Math's. Values that the data leave undefined (an
// exact fit, a constant dependent) follow IEEE arithmetic: infinities and non-numbers.
RegressionInference compute_inference(const RegressionResult& result, const DesignColumn& y);

// The Ljung-Box lag used for N residuals: min(10, N / 5), at least 1.
int ljung_box_lag(int observations);

} // namespace quilmor
