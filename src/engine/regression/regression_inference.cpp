// Inference block of the regression, with the distribution functions of Boost.Math.
#include "regression/regression_inference.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace quilmor {

namespace {

// Stands for a result with no defined value, here an F test without numerator degrees or a tail
// asked at a non-number.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Undefined arguments answer a non-number instead of throwing.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

// The probability of exceeding `x`, given the distribution's upper tail for finite x.
template <typename Tail> double upper_tail(double x, Tail tail)
{
    // The non-number test comes first because a NaN also fails the isinf test and would reach the
    // distribution function.
    if (std::isnan(x))
        return not_a_number;
    // An infinite statistic, as when a nonzero coefficient is divided by a zero standard error,
    // takes the limit of the tail: 0 at plus infinity, 1 at minus infinity.
    if (std::isinf(x))
        return x > 0 ? 0.0 : 1.0;
    return tail(x);
}

// r_k of the residuals about their mean: sum_{t >= k} d_t d_{t-k} / sum d_t^2.
std::vector<long double> residual_autocorrelations(const std::vector<double>& e, int lags)
{
    const std::size_t n = e.size();
    long double mean = 0;
    for (double v : e)
        mean += v;
    mean /= static_cast<long double>(n);
    std::vector<double> d(n);
    for (std::size_t t = 0; t < n; ++t)
        d[t] = static_cast<double>(e[t] - mean);
    long double q = 0;
    for (double v : d)
        q += static_cast<long double>(v) * v;
    // One extra slot lets r[k] hold lag k directly; r[0] stays 0 and is not read by the Ljung-Box
    // sum.
    std::vector<long double> r(static_cast<std::size_t>(lags) + 1);
    for (std::size_t k = 1; k < r.size(); ++k) {
        long double sum = 0;
        // Starting at k keeps t - k from going below 0. With n = 5 and k = 2 the sum is d2 d0 + d3
        // d1 + d4 d2, while q always covers all n squares.
        for (std::size_t t = k; t < n; ++t)
            sum += static_cast<long double>(d[t]) * d[t - k];
        r[k] = sum / q;
    }
    return r;
}

} // namespace

int ljung_box_lag(int observations)
{
    // The division is integral: 23 observations give 4 lags, 4 give 0 raised to 1, and 50 or more
    // give 10.
    return std::max(1, std::min(10, observations / 5));
}

RegressionInference compute_inference(const RegressionResult& r, const DesignColumn& y)
{
    RegressionInference inf;
    const int n = r.observations;
    const int p = r.regressors;
    const std::size_t rows = static_cast<std::size_t>(n);
    const double nd = n;
    // At least 1 here, since compute_regression returns before the fit when p >= N.
    const double df = n - p;
    inf.centred = r.intercept_column >= 0;

    long double sse = 0;
    long double changes = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const long double e = r.residuals[i];
        sse += e * e;
        // The first residual has no predecessor, so `changes` sums n - 1 squared differences
        // against the n squares of `sse`.
        if (i > 0) {
            const long double d = e - static_cast<long double>(r.residuals[i - 1]);
            changes += d * d;
        }
    }
    // Total and explained sums of squares about the mean of y (centred) or about 0; R^2 is their
    // ratio, which equals 1 - SSE / SST for a least squares fit and loses no digits near 0.
    long double mean_y = 0;
    // Without an intercept mean_y stays 0, so the loop below yields the sums about 0 with no
    // separate branch.
    if (inf.centred) {
        for (std::size_t i = 0; i < rows; ++i)
            mean_y += y.at(i);
        mean_y /= n;
    }
    long double sst = 0;
    long double ssr = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const long double d = y.at(i) - mean_y;
        const long double f = r.fitted[i] - mean_y;
        sst += d * d;
        ssr += f * f;
    }
    inf.r_squared = static_cast<double>(ssr / sst);
    const double constant = inf.centred ? 1.0 : 0.0;
    // With N = 10, p = 3, an intercept and R^2 = 0.8 this is 1 - 0.2 * 9 / 7, about 0.743. The
    // result's own adjusted_r_squared uses the variance about the mean in every case, so the two
    // can differ without an intercept.
    inf.adjusted_r_squared = 1.0 - (1.0 - inf.r_squared) * (nd - constant) / df;
    inf.regression_sd = std::sqrt(r.residual_variance);

    inf.f_numerator_df = inf.centred ? p - 1 : p;
    inf.f_denominator_df = n - p;
    // A regression on the intercept alone has p - 1 = 0, which would otherwise divide by zero
    // below.
    if (inf.f_numerator_df > 0) {
        const long double explained = ssr / inf.f_numerator_df;
        inf.f_statistic = static_cast<double>(explained / (sse / df));
        const boost::math::fisher_f_distribution<double, Quiet> f(inf.f_numerator_df, df);
        // The complement computes the upper tail directly; 1 - cdf would lose the digits of a very
        // small p-value.
        inf.f_p_value =
            upper_tail(inf.f_statistic, [&](double x) { return cdf(complement(f, x)); });
    } else {
        inf.f_statistic = not_a_number;
        inf.f_p_value = not_a_number;
    }

    const boost::math::students_t_distribution<double, Quiet> t(df);
    // The t distribution is symmetric, so twice the tail beyond |t| is the two-sided value;
    // p_values keeps the order of the parameters.
    for (double ratio : r.t_ratios)
        inf.p_values.push_back(
            upper_tail(std::fabs(ratio), [&](double x) { return 2.0 * cdf(complement(t, x)); }));

    inf.durbin_watson = static_cast<double>(changes / sse);
    inf.log_likelihood =
        -nd / 2.0 *
        (std::log(2.0 * std::numbers::pi) + std::log(static_cast<double>(sse / n)) + 1.0);
    inf.aic = -2.0 * inf.log_likelihood + 2.0 * p;
    inf.bic = -2.0 * inf.log_likelihood + p * std::log(nd);

    inf.ljung_box_lag = ljung_box_lag(n);
    const std::vector<long double> acf = residual_autocorrelations(r.residuals, inf.ljung_box_lag);
    long double q = 0;
    // The lag reaches n only when n = 1, where k < n keeps the divisor n - k from being 0.
    for (int k = 1; k <= inf.ljung_box_lag && k < n; ++k)
        q += acf[static_cast<std::size_t>(k)] * acf[static_cast<std::size_t>(k)] / (n - k);
    inf.ljung_box_q = static_cast<double>(q * nd * (nd + 2.0));
    // The degrees of freedom are the full lag count, not reduced by the number of regressors.
    const boost::math::chi_squared_distribution<double, Quiet> chi(inf.ljung_box_lag);
    inf.ljung_box_p_value =
        upper_tail(inf.ljung_box_q, [&](double x) { return cdf(complement(chi, x)); });
    return inf;
}

} // namespace quilmor
