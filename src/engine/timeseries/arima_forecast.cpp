// Point forecasts and their exact standard errors from the innovations of the fit.
#include "timeseries/arima_forecast.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace quilmor {

namespace {

// The coefficients of a product of polynomials, each 1 + c_1 z + ... given as c_0 .. c_n.
std::vector<double> multiply(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

// (1 - z)^d (1 - z^s)^D as c_0 .. c_n.
std::vector<double> differencing_polynomial(const ArimaOrder& o)
{
    std::vector<double> poly = {1.0};
    for (int k = 0; k < o.d; ++k)
        poly = multiply(poly, {1.0, -1.0});
    const std::size_t s = std::size_t(std::max(o.period, 1));
    for (int k = 0; k < o.seasonal_d; ++k) {
        std::vector<double> seasonal(s + 1, 0.0);
        seasonal[0] = 1;
        seasonal[s] = -1;
        poly = multiply(poly, seasonal);
    }
    return poly;
}

} // namespace

ArimaForecast forecast_arima(const std::vector<double>& y, const ArimaFit& fit, std::size_t horizon)
{
    ArimaForecast out;
    if (fit.outcome != ArimaOutcome::fitted || horizon == 0)
        return out;
    const ArimaOrder& o = fit.order;
    const std::vector<double> phi =
        expand_polynomial(fit.coefficients.ar, fit.coefficients.sar, o.period, 1);
    const std::vector<double> theta =
        expand_polynomial(fit.coefficients.ma, fit.coefficients.sma, o.period, -1);
    const std::size_t n = fit.w.size(), p = phi.size(), q = theta.size();
    if (n < std::max(p, q) + 1 || fit.innovations.size() != n)
        return out;
    const ArmaForecastRows rows = arma_forecast_rows(phi, theta, n, horizon);
    if (!rows.ok)
        return out;
    const auto row_theta = [&](std::size_t index, std::size_t lag) { // theta_(index, lag)
        if (lag == 0)
            return 1.0;
        const std::vector<double>& r = rows.theta[index - n];
        return lag <= r.size() ? r[lag - 1] : 0.0;
    };

    // Forecasts of x = w - mu: x[t] for t < n, then the predictions.
    const double mu = o.mean ? fit.coefficients.mean : 0.0;
    std::vector<double> x(n + horizon);
    for (std::size_t t = 0; t < n; ++t)
        x[t] = fit.w[t] - mu;
    for (std::size_t h = 1; h <= horizon; ++h) {
        double v = 0;
        for (std::size_t i = 1; i <= p; ++i)
            v += phi[i - 1] * x[n + h - 1 - i];
        for (std::size_t j = h; j <= q; ++j)
            v += row_theta(n + h - 1, j) * fit.innovations[n + h - 1 - j];
        x[n + h - 1] = v;
    }
    // Back to y: y_t = w_t - sum_k delta_k y_(t-k).
    const std::vector<double> delta = differencing_polynomial(o);
    const std::size_t length = y.size();
    std::vector<double> yy(y);
    yy.resize(length + horizon);
    for (std::size_t h = 1; h <= horizon; ++h) {
        const std::size_t t = length + h - 1;
        double v = x[n + h - 1] + mu;
        for (std::size_t k = 1; k < delta.size(); ++k)
            v -= delta[k] * yy[t - k];
        yy[t] = v;
    }
    // chi = 1 / (phi*(z) delta(z)).
    std::vector<double> ar_poly(p + 1, 1.0);
    for (std::size_t i = 1; i <= p; ++i)
        ar_poly[i] = -phi[i - 1];
    const std::vector<double> full = multiply(ar_poly, delta);
    std::vector<double> chi(horizon, 0.0);
    chi[0] = 1;
    for (std::size_t r = 1; r < horizon; ++r) {
        double v = 0;
        for (std::size_t i = 1; i <= r && i < full.size(); ++i)
            v -= full[i] * chi[r - i];
        chi[r] = v;
    }
    const boost::math::normal normal;
    const double z80 = boost::math::quantile(normal, 0.9);
    const double z95 = boost::math::quantile(normal, 0.975);
    // The rows end at lag q (or earlier): only the last widest + 1 terms of each inner sum are
    // not 0, which keeps a long horizon's variances to h^2 q steps.
    std::size_t widest = 0;
    for (const std::vector<double>& r : rows.theta)
        widest = std::max(widest, r.size());
    for (std::size_t h = 1; h <= horizon; ++h) {
        long double variance = 0;
        for (std::size_t j = 0; j < h; ++j) {
            long double s = 0;
            for (std::size_t r = j > widest ? j - widest : 0; r <= j; ++r)
                s += chi[r] * row_theta(n + h - r - 1, j - r);
            variance += s * s * rows.v[h - j - 1];
        }
        const double point = yy[length + h - 1];
        const double se = std::sqrt(double(variance) * fit.sigma2);
        out.point.push_back(point);
        out.standard_error.push_back(se);
        out.lower_80.push_back(point - z80 * se);
        out.upper_80.push_back(point + z80 * se);
        out.lower_95.push_back(point - z95 * se);
        out.upper_95.push_back(point + z95 * se);
    }
    out.ok = true;
    return out;
}

} // namespace quilmor
