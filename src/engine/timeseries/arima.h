// Seasonal ARIMA models: the differencing, the exact Gaussian likelihood of the differenced
// series (the innovations algorithm on the model's exact autocovariances), and the fit by
// maximum likelihood with its standard errors, criteria and residual test.
//
// The model of y, with w = (1 - B)^d (1 - B^s)^D y:
//     phi(B) Phi(B^s) (w_t - mu) = theta(B) Theta(B^s) e_t,   e_t ~ N(0, sigma^2),
//     phi(B) = 1 - phi_1 B - ... - phi_p B^p,   theta(B) = 1 + theta_1 B + ... + theta_q B^q,
// the seasonal polynomials Phi and Theta alike in B^s; mu is 0 unless the model has a mean.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quilmor {

struct ArimaOrder {
    int p = 0, d = 0, q = 0;
    int seasonal_p = 0, seasonal_d = 0, seasonal_q = 0;
    int period = 0; // s; 0 or 1 without a season (the seasonal orders are then 0)
    bool mean = false;
};

// The coefficients of a model: ar = phi_1.., ma = theta_1.., sar = Phi_1.., sma = Theta_1...
struct ArimaCoefficients {
    std::vector<double> ar, ma, sar, sma;
    double mean = 0;
};

// The number of estimated coefficients, mean included, sigma^2 not.
int arima_coefficient_count(const ArimaOrder& order);

// w = (1 - B)^d (1 - B^s)^D y: y's length less d + sD values (empty when y is not longer).
std::vector<double> difference_series(const std::vector<double>& y, int d, int seasonal_d,
                                      int period);

// The coefficients a_1 .. a_n of the product polynomial 1 - a_1 z - ... - a_n z^n of
// (1 - sum c_i z^i)(1 - sum C_j z^(s j)); `sign` -1 gives those of (1 + sum c_i z^i)(1 + sum C_j
// z^(s j)) = 1 + a_1 z + ... instead (the moving-average side).
std::vector<double> expand_polynomial(const std::vector<double>& c, const std::vector<double>& C,
                                      int period, int sign);

// The autocovariances gamma(0 .. lags) of the ARMA x_t = sum phi_i x_(t-i) + e_t + sum theta_j
// e_(t-j) for sigma^2 = 1. Empty when phi is not stationary (the system is singular or a
// variance not positive).
std::vector<double> arma_autocovariances(const std::vector<double>& phi,
                                         const std::vector<double>& theta, std::size_t lags);

// The exact Gaussian likelihood of x (already centred) under the ARMA (phi, theta), by the
// innovations algorithm: the one-step predictions, their errors and their variances relative to
// sigma^2.
struct ArmaLikelihood {
    bool ok = false;
    double sum_squares = 0;          // sum of u_t^2 / r_t
    double sum_log_r = 0;            // sum of log r_t
    double sigma2 = 0;               // sum_squares / N, the concentrated variance
    double log_likelihood = 0;       // at sigma2: -N/2 (log(2 pi sigma2) + 1) - sum_log_r / 2
    std::vector<double> innovations; // u_t = x_t - xhat_t, when asked for
    std::vector<double> variances;   // r_t, when asked for
};

ArmaLikelihood arma_likelihood(const std::vector<double>& x, const std::vector<double>& phi,
                               const std::vector<double>& theta, bool keep_innovations);

// The rows theta_(n, 1 ..) and variances v_n (relative to sigma^2) of the innovations recursion
// for n = first .. first + count - 1, as the forecasts from first values need them.
struct ArmaForecastRows {
    bool ok = false;
    std::vector<std::vector<double>> theta; // theta[k][j - 1] = theta_(first + k, j)
    std::vector<double> v;
};

ArmaForecastRows arma_forecast_rows(const std::vector<double>& phi,
                                    const std::vector<double>& theta, std::size_t first,
                                    std::size_t count);

// The log-likelihood of the differenced series w under a model's coefficients, sigma^2
// concentrated out; NaN when the autoregressive side is not stationary.
double arima_log_likelihood(const std::vector<double>& w, const ArimaOrder& order,
                            const ArimaCoefficients& coefficients);

// Why a model was not fitted.
enum class ArimaOutcome { fitted, too_few_observations, not_finite, not_fitted };

struct ArimaFit {
    ArimaOutcome outcome = ArimaOutcome::not_fitted;
    ArimaOrder order;
    std::size_t length = 0;       // values of y
    std::size_t observations = 0; // values of w, those the likelihood uses
    std::size_t needed = 0;       // the fewest values of w this model needs
    ArimaCoefficients coefficients;
    std::vector<std::string> names;      // ar1 .. arp, ma1 .., sar1 .., sma1 .., mean
    std::vector<double> estimates;       // in the same order
    std::vector<double> standard_errors; // NaN where the information is not positive definite
    std::vector<double> z, p_values;
    bool on_boundary = false; // an optimum on the edge of stationarity or invertibility
    std::vector<std::string> boundary_parts; // "ar", "ma", "sar", "sma" on that edge
    double gradient = 0; // the largest derivative left, relative to max(1, |log L|)
    int iterations = 0;
    double sigma2 = 0, log_likelihood = 0, aic = 0, aicc = 0, bic = 0;
    int ljung_box_lag = 0, ljung_box_df = 0;
    double ljung_box_q = 0, ljung_box_p_value = 0;
    std::vector<double> residuals;   // u_t / sqrt(r_t), of variance sigma^2, one per value of w
    std::vector<double> innovations; // u_t and r_t of the fit, for the forecasts
    std::vector<double> variances;
    std::vector<double> w; // the differenced series
};

// Fits the model to y by exact maximum likelihood: conditional least squares first, then a
// quasi-Newton search over the partial autocorrelations of each polynomial (stationarity and
// invertibility hold throughout) until the largest derivative is below 1e-8 of max(1, |log L|).
ArimaFit fit_arima(const std::vector<double>& y, const ArimaOrder& order);

// The Ljung-Box lag of a fit to n values of w: min(2s, n/5) with a season, min(10, n/5) without.
int arima_ljung_box_lag(std::size_t n, int period);

} // namespace quilmor
