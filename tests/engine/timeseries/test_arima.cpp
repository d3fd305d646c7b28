// Tests of the seasonal ARIMA fit: its exact likelihood against the Gaussian density computed
// directly, its optimum, the airline model of the airline passengers and the forecasts against
// their closed forms.
#include "timeseries/arima.h"
#include "timeseries/arima_forecast.h"
#include "timeseries/arima_report.h"

#include <QtTest>

#include <cstdlib>
#include <map>
#include <sstream>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

// One number per line. Blank lines, and lines that hold only a CR, are skipped; a CR after a
// number does no harm because std::stod stops at it. A file that cannot be opened gives an empty
// vector rather than an error, so callers have to check the size. A line that is not a number
// makes std::stod throw.
std::vector<double> read_series(const std::string& path)
{
    std::vector<double> v;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r")
            v.push_back(std::stod(line));
    return v;
}

// y_t of the ARMA (phi, theta) with mean mu driven by N(0, 1) shocks after a long burn-in.
std::vector<double> simulate(const std::vector<double>& phi, const std::vector<double>& theta,
                             double mu, std::size_t n, unsigned seed)
{
    // The fixed seed makes a sample repeatable with one standard library. The engine's sequence is
    // set by the C++ standard but normal_distribution's algorithm is not, so another library may
    // draw a different sample; checks should not rest on particular simulated values.
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> shock(0, 1);
    // The recursion starts from zeros, which is not a draw from the stationary distribution.
    // Dropping the first 500 values lets that start die out.
    const std::size_t burn = 500;
    std::vector<double> x(n + burn, 0.0), e(n + burn, 0.0);
    for (std::size_t t = 0; t < n + burn; ++t) {
        e[t] = shock(engine);
        double v = e[t];
        // The bound i < t keeps t - 1 - i from wrapping below zero: at t = 1 only lag 1 exists,
        // and at t = 0 none does.
        for (std::size_t i = 0; i < phi.size() && i < t; ++i)
            v += phi[i] * x[t - 1 - i];
        for (std::size_t j = 0; j < theta.size() && j < t; ++j)
            v += theta[j] * e[t - 1 - j];
        x[t] = v;
    }
    std::vector<double> y(x.begin() + burn, x.end());
    // The mean is added after the recursion, so mu is the mean of the series and not the
    // intercept. With phi = 0.6 and mu = 5 the intercept would be 2.
    for (double& v : y)
        v += mu;
    return y;
}

// The concentrated Gaussian log-likelihood of x under the ARMA (phi, theta), computed directly:
// autocovariances from the psi weights (summed until they vanish), the covariance matrix
// factored by Cholesky, all in long double.
long double direct_log_likelihood(const std::vector<double>& x, const std::vector<double>& phi,
                                  const std::vector<double>& theta)
{
    // The psi weights must have vanished by this many terms for the sums to be exact. They decay
    // like the largest autoregressive root: 0.7 is gone long before 20000, while 0.999 would still
    // leave about 2e-9, so a case much closer to the edge would need more terms.
    const std::size_t n = x.size(), terms = 20000;
    std::vector<long double> psi(terms, 0.0L);
    for (std::size_t j = 0; j < terms; ++j) {
        // psi_0 is 1 and psi_j = theta_j + sum of phi_i psi_(j-i). For phi = 0.5 and theta = 0.4
        // this gives 1, 0.9, 0.45, 0.225 and so on.
        long double v = j == 0 ? 1.0L : (j <= theta.size() ? theta[j - 1] : 0.0L);
        for (std::size_t i = 1; i <= phi.size() && i <= j; ++i)
            v += phi[i - 1] * psi[j - i];
        psi[j] = v;
    }
    std::vector<long double> gamma(n, 0.0L);
    // Autocovariances for shocks of unit variance: gamma_h is the sum of psi_j psi_(j+h). An MA(1)
    // with theta = 0.5 gives gamma_0 = 1.25, gamma_1 = 0.5 and zero beyond. The real scale comes
    // in later as sigma2.
    for (std::size_t h = 0; h < n; ++h)
        for (std::size_t j = 0; j + h < terms; ++j)
            gamma[h] += psi[j] * psi[j + h];
    std::vector<long double> l(n * n, 0.0L);
    // Cholesky factor of the Toeplitz matrix with entries gamma[i - j], lower triangle only,
    // stored by rows. Going row by row with j rising means that each l read on the right is
    // already final, including the diagonal l[j * n + j] used as divisor.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            long double s = gamma[i - j];
            for (std::size_t k = 0; k < j; ++k)
                s -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = i == j ? std::sqrt(s) : s / l[j * n + j];
        }
    long double log_det = 0, quadratic = 0;
    std::vector<long double> z(n);
    // Forward substitution solves L z = x, so the sum of z_i^2 is the quadratic form of x in the
    // inverse covariance, without forming the inverse. The determinant is the squared product of
    // the diagonal, hence twice the sum of the logs.
    for (std::size_t i = 0; i < n; ++i) {
        long double s = x[i];
        for (std::size_t k = 0; k < i; ++k)
            s -= l[i * n + k] * z[k];
        z[i] = s / l[i * n + i];
        quadratic += z[i] * z[i];
        log_det += 2 * std::log(l[i * n + i]);
    }
    // The variance that maximises the likelihood for given coefficients. Putting it back turns the
    // quadratic term into the constant n, the + 1 in the return value. For x = {1, -1} as white
    // noise, quadratic = 2, sigma2 = 1, log_det = 0 and the result is -(log(2 pi) + 1), about
    // -2.8379.
    const long double sigma2 = quadratic / n;
    const long double pi = 3.141592653589793238462643383279502884L;
    return -0.5L * n * (std::log(2 * pi * sigma2) + 1) - 0.5L * log_det;
}

// One model at fixed coefficients with the length of the sample to simulate. The coefficients are
// brace-initialised in the order ar, ma, sar, sma, mean, so moving a member of ArimaCoefficients
// would silently change the cases below.
struct LikelihoodCase {
    const char* name;
    ArimaOrder order;
    ArimaCoefficients coefficients;
    std::size_t n;
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a failed check leaves only the slot it
// is in. The class has no data members: every slot builds its own series and fits, so slots can be
// added, removed or run singly.
class TestArima : public QObject {
    Q_OBJECT

  private slots:
    void differencing_and_polynomials();
    void likelihood_is_the_gaussian_density();
    void airline_model_reaches_the_exact_maximum();
    void optimum_is_not_improved_by_any_parameter();
    void optimum_on_the_edge_is_named();
    void forecasts_follow_their_closed_forms();
    void guards_refuse_what_cannot_be_fitted();
    void report_and_keys_read_the_same_fit();
    void series_files_are_written_all_or_none();
};

void TestArima::differencing_and_polynomials()
{
    // Squares make the differences easy to check by hand: the first differences are the odd
    // numbers and the second are constant at 2.
    const std::vector<double> y = {1, 4, 9, 16, 25, 36, 49, 64};
    QCOMPARE(difference_series(y, 1, 0, 0), (std::vector<double>{3, 5, 7, 9, 11, 13, 15}));
    QCOMPARE(difference_series(y, 2, 0, 0), (std::vector<double>{2, 2, 2, 2, 2, 2}));
    // (1 - B^3) y_t = y_t - y_(t-3) = 6t + ... : 15, 21, 27, 33, 39 from t = 3.
    QCOMPARE(difference_series(y, 0, 1, 3), (std::vector<double>{15, 21, 27, 33, 39}));
    // The regular difference of 15, 21, 27, 33, 39. In total 1 + 3 values are lost, so 8 become 4.
    QCOMPARE(difference_series(y, 1, 1, 3), (std::vector<double>{6, 6, 6, 6}));
    // Two seasonal differences of period 4 use up all 8 values; the expected result is an empty
    // series, not an error.
    QVERIFY(difference_series(y, 0, 2, 4).empty());

    // (1 - 0.5 z)(1 - 0.3 z^4) = 1 - 0.5 z - 0.3 z^4 + 0.15 z^5.
    const std::vector<double> ar = expand_polynomial({0.5}, {0.3}, 4, 1);
    QCOMPARE(ar.size(), std::size_t(5));
    // Entry i belongs to lag i + 1, and the last argument gives the sign convention. With 1 the
    // polynomial is 1 - sum of c_k z^k, so the product term + 0.15 z^5 comes back as -0.15. With
    // -1, as for the moving average below, it is 1 + sum of c_k z^k and 0.4 * 0.6 stays +0.24.
    const double ar_expected[] = {0.5, 0, 0, 0.3, -0.15};
    for (std::size_t i = 0; i < 5; ++i)
        QVERIFY(std::fabs(ar[i] - ar_expected[i]) < 1e-15);
    // (1 + 0.4 z)(1 + 0.6 z^2) = 1 + 0.4 z + 0.6 z^2 + 0.24 z^3.
    const std::vector<double> ma = expand_polynomial({0.4}, {0.6}, 2, -1);
    const double ma_expected[] = {0.4, 0.6, 0.24};
    QCOMPARE(ma.size(), std::size_t(3));
    for (std::size_t i = 0; i < 3; ++i)
        QVERIFY(std::fabs(ma[i] - ma_expected[i]) < 1e-15);
}

void TestArima::likelihood_is_the_gaussian_density()
{
    // Sets no differencing orders: the simulated series is already stationary, and
    // arima_log_likelihood takes the series after differencing.
    const auto order = [](int p, int q, int sp, int sq, int s, bool mean) {
        ArimaOrder o;
        o.p = p;
        o.q = q;
        o.seasonal_p = sp;
        o.seasonal_q = sq;
        o.period = s;
        o.mean = mean;
        return o;
    };
    const LikelihoodCase cases[] = {
        {"white noise", order(0, 0, 0, 0, 0, false), {}, 15},
        {"ar1", order(1, 0, 0, 0, 0, true), {{0.7}, {}, {}, {}, 0.4}, 25},
        {"ar2 near the edge", order(2, 0, 0, 0, 0, false), {{1.2, -0.35}, {}, {}, {}, 0}, 30},
        {"ma2", order(0, 2, 0, 0, 0, false), {{}, {0.6, -0.3}, {}, {}, 0}, 25},
        {"ma1 nearly not invertible", order(0, 1, 0, 0, 0, false), {{}, {-0.97}, {}, {}, 0}, 40},
        {"arma21", order(2, 1, 0, 0, 0, true), {{0.5, 0.2}, {0.4}, {}, {}, -1.0}, 30},
        {"arma13 beyond the band",
         order(1, 3, 0, 0, 0, false),
         {{-0.4}, {0.3, 0.2, -0.25}, {}, {}, 0},
         200},
        {"seasonal", order(1, 1, 1, 1, 4, false), {{0.3}, {-0.4}, {0.5}, {-0.6}, {}}, 40},
        {"airline shape", order(0, 1, 0, 1, 6, false), {{}, {-0.4}, {}, {-0.55}, 0}, 50},
    };
    for (const LikelihoodCase& c : cases) {
        // Both likelihoods start from the same coefficients, but the direct one knows nothing of
        // seasons, so it gets the multiplied-out polynomials. For the seasonal case, 0.3 at lag 1
        // and 0.5 at lag 4 become five lags, the last being -0.15.
        const std::vector<double> phi =
            expand_polynomial(c.coefficients.ar, c.coefficients.sar, c.order.period, 1);
        const std::vector<double> theta =
            expand_polynomial(c.coefficients.ma, c.coefficients.sma, c.order.period, -1);
        std::vector<double> w = simulate(phi, theta, c.coefficients.mean, c.n, 7);
        const double fast = arima_log_likelihood(w, c.order, c.coefficients);
        std::vector<double> x = w;
        // The direct density assumes mean zero, whereas arima_log_likelihood takes the mean from
        // the coefficients when the order has one.
        for (double& v : x)
            v -= c.order.mean ? c.coefficients.mean : 0.0;
        const long double direct = direct_log_likelihood(x, phi, theta);
        // Written as a negated less-than so that a NaN on either side fails too; a plain >= would
        // let it pass.
        if (!(std::fabs(fast - double(direct)) < 1e-10))
            QFAIL(qPrintable(QString("%1: %2 against %3")
                                 .arg(c.name)
                                 .arg(fast, 0, 'g', 17)
                                 .arg(double(direct), 0, 'g', 17)));
    }
    // Outside stationarity there is no likelihood.
    ArimaOrder ar1;
    ar1.p = 1;
    // phi = 1 is a unit root: the process has no stationary variance, and the function is expected
    // to answer NaN.
    QVERIFY(std::isnan(arima_log_likelihood({1, 2, 3, 2, 1}, ar1, {{1.0}, {}, {}, {}, 0})));
}

namespace {

// The model (0,1,1)(0,1,1)[12], shared by the fit, guard and report tests. Its two differences
// cost 1 + 12 = 13 observations.
ArimaOrder airline()
{
    ArimaOrder o;
    o.d = 1;
    o.q = 1;
    o.seasonal_d = 1;
    o.seasonal_q = 1;
    o.period = 12;
    return o;
}

std::vector<double> log_air_passengers()
{
    // QUILMOR_TEST_DATA has to be a string literal, because it is joined to the file name at
    // compile time.
    std::vector<double> y = read_series(QUILMOR_TEST_DATA "/AIRPASS.DAT");
    for (double& v : y)
        v = std::log(v);
    return y;
}

} // namespace

void TestArima::airline_model_reaches_the_exact_maximum()
{
    const std::vector<double> y = log_air_passengers();
    // Also catches a data file that was not found, since read_series then returns an empty series.
    QCOMPARE(y.size(), std::size_t(144));
    const ArimaFit fit = fit_arima(y, airline());
    QVERIFY(fit.outcome == ArimaOutcome::fitted);
    // 144 values less 13 for the regular and the seasonal difference.
    QCOMPARE(fit.observations, std::size_t(131));
    // The exact maximum: 244.6964868 at theta = -0.4018231, Theta = -0.5569365.
    QVERIFY2(fit.log_likelihood > 244.6964868 - 1e-7,
             qPrintable(QString::number(fit.log_likelihood, 'g', 17)));
    QVERIFY(fit.log_likelihood < 244.6964868 + 1e-7);
    QVERIFY2(std::fabs(fit.coefficients.ma[0] + 0.4018231) < 1e-6,
             qPrintable(QString::number(fit.coefficients.ma[0], 'g', 17)));
    QVERIFY2(std::fabs(fit.coefficients.sma[0] + 0.5569365) < 1e-6,
             qPrintable(QString::number(fit.coefficients.sma[0], 'g', 17)));
    QVERIFY(!fit.on_boundary);
    QVERIFY(fit.gradient <= 1e-8);
    QCOMPARE(fit.names, (std::vector<std::string>{"ma1", "sma1"}));
    // The criteria count sigma^2 among the parameters.
    QVERIFY(std::fabs(fit.aic - (-2 * fit.log_likelihood + 6)) < 1e-9);
    QVERIFY(std::fabs(fit.bic - (-2 * fit.log_likelihood + 3 * std::log(131.0))) < 1e-9);
    QVERIFY(std::fabs(fit.aicc - (fit.aic + 24.0 / 127)) < 1e-9);
    // The standard errors: about 0.09 and 0.07 (the information is about N / (1 - theta^2)).
    QVERIFY(fit.standard_errors[0] > 0.06 && fit.standard_errors[0] < 0.12);
    QVERIFY(fit.standard_errors[1] > 0.05 && fit.standard_errors[1] < 0.12);
    QCOMPARE(fit.ljung_box_lag, 24);
    // The 24 lags less the two estimated coefficients.
    QCOMPARE(fit.ljung_box_df, 22);
    QCOMPARE(fit.residuals.size(), std::size_t(131));
}

// Checks an optimum without knowing its value. Each coefficient in turn is moved by small and
// large steps in both directions with the others held, and none of these moves may raise the
// likelihood. It needs no reference figures, so a new model can be covered by adding a case.
void TestArima::optimum_is_not_improved_by_any_parameter()
{
    struct Case {
        const char* name;
        std::vector<double> y;
        ArimaOrder order;
    };
    ArimaOrder arma11;
    arma11.p = 1;
    arma11.q = 1;
    arma11.mean = true;
    ArimaOrder seasonal_ar;
    seasonal_ar.p = 2;
    seasonal_ar.d = 1;
    seasonal_ar.seasonal_p = 1;
    seasonal_ar.seasonal_d = 1;
    seasonal_ar.period = 12;
    ArimaOrder arma22;
    arma22.p = arma22.q = 2;
    arma22.mean = true;
    ArimaOrder seasonal_arma;
    seasonal_arma.p = seasonal_arma.q = 1;
    seasonal_arma.seasonal_p = seasonal_arma.seasonal_q = seasonal_arma.seasonal_d = 1;
    seasonal_arma.period = 12;
    // Five coefficients with the seasonal autoregression on the edge of stationarity and the
    // seasonal moving average near the edge of invertibility: the likelihood's rounding there is
    // larger than what the last steps to the optimum gain.
    ArimaOrder seasonal_edge;
    seasonal_edge.p = seasonal_edge.q = 1;
    seasonal_edge.seasonal_p = seasonal_edge.seasonal_q = 2;
    seasonal_edge.seasonal_d = 1;
    seasonal_edge.period = 12;
    const Case cases[] = {
        {"airline", log_air_passengers(), airline()},
        {"seasonal arma on the edge", log_air_passengers(), seasonal_edge},
        {"arma11 with mean", simulate({0.6}, {0.3}, 5.0, 200, 11), arma11},
        {"arma22 with mean", simulate({0.5, -0.3}, {0.4, 0.2}, -2.0, 150, 13), arma22},
        {"seasonal ar", log_air_passengers(), seasonal_ar},
        {"seasonal arma", log_air_passengers(), seasonal_arma},
    };
    for (const Case& c : cases) {
        const ArimaFit fit = fit_arima(c.y, c.order);
        QVERIFY2(fit.outcome == ArimaOutcome::fitted, c.name);
        // The likelihood is evaluated again from the stored series and coefficients, to show that
        // the fit reports the value belonging to its own estimates.
        const double top = arima_log_likelihood(fit.w, c.order, fit.coefficients);
        QVERIFY(std::fabs(top - fit.log_likelihood) < 1e-9);
        for (std::size_t i = 0; i < fit.estimates.size(); ++i)
            for (double delta : {1e-5, -1e-5, 1e-3, -1e-3, 0.05, -0.05}) {
                ArimaCoefficients moved = fit.coefficients;
                // The estimates form one flat list in the order ar, ma, sar, sma, mean, and at is
                // the position left after the parts already passed. For an ARMA(1,1) with mean, i
                // = 2 falls to 1 after ar and to 0 after ma; the seasonal parts are empty, so the
                // loop ends without a match and the mean is moved.
                std::size_t at = i;
                for (std::vector<double>* part : {&moved.ar, &moved.ma, &moved.sar, &moved.sma}) {
                    if (at < part->size()) {
                        (*part)[at] += delta;
                        // Marks that a coefficient was moved. Without it an index that ended at 0
                        // would look like the mean's, and two parameters would change at once.
                        at = std::size_t(-1);
                        break;
                    }
                    at -= part->size();
                }
                if (at != std::size_t(-1))
                    moved.mean += delta;
                const double l = arima_log_likelihood(fit.w, c.order, moved);
                // A step may leave the stationary region, where the likelihood is NaN; such steps
                // prove nothing and are passed over. The 1e-8 leaves room for rounding in the two
                // evaluations.
                if (std::isfinite(l) && l > top + 1e-8)
                    QFAIL(qPrintable(QString("%1: %2 moved by %3 raises log L by %4")
                                         .arg(c.name)
                                         .arg(QString::fromStdString(fit.names[i]))
                                         .arg(delta)
                                         .arg(l - top)));
            }
    }
}

void TestArima::optimum_on_the_edge_is_named()
{
    // White noise differenced once: w is MA(1) with theta = -1, and in this sample the exact
    // likelihood rises all the way to that edge (the estimate "piles up" at -1).
    std::mt19937_64 engine(3);
    std::normal_distribution<double> shock(0, 1);
    std::vector<double> y(60);
    for (double& v : y)
        v = shock(engine);
    ArimaOrder o;
    o.d = 1;
    o.q = 1;
    const ArimaFit fit = fit_arima(y, o);
    QVERIFY(fit.outcome == ArimaOutcome::fitted);
    QVERIFY(fit.on_boundary);
    QCOMPARE(fit.boundary_parts, std::vector<std::string>{"ma"});
    QVERIFY(std::fabs(fit.coefficients.ma[0] + 1) < 2e-6);
    // Every invertible theta below the edge is lower.
    for (double theta : {-0.9, -0.99, -0.999, -0.9999, -0.99999}) {
        // The values approach the edge step by step, so a fit that stopped at a local maximum
        // inside the region would be found out.
        ArimaCoefficients c;
        c.ma = {theta};
        QVERIFY(arima_log_likelihood(fit.w, o, c) < fit.log_likelihood);
    }
    // Only the fit is filled in: the report has to name the edge even when there is no forecast.
    ArimaResult r;
    r.fit = fit;
    QVERIFY(format_arima_report(r).find("sul bordo di stazionarita' o invertibilita' (ma)") !=
            std::string::npos);
}

void TestArima::forecasts_follow_their_closed_forms()
{
    // The two-sided 95% point of the standard normal, given in full because the bounds are
    // compared to 1e-12.
    const double z95 = 1.959963984540054;
    {
        // AR(1) with a mean: mu + phi^h (y_n - mu), variance sigma^2 (1 - phi^2h) / (1 - phi^2).
        ArimaOrder o;
        o.p = 1;
        o.mean = true;
        const std::vector<double> y = simulate({0.8}, {}, 10.0, 120, 3);
        const ArimaFit fit = fit_arima(y, o);
        QVERIFY(fit.outcome == ArimaOutcome::fitted);
        const ArimaForecast f = forecast_arima(y, fit, 6);
        QVERIFY(f.ok);
        const double phi = fit.coefficients.ar[0], mu = fit.coefficients.mean;
        for (int h = 1; h <= 6; ++h) {
            const double point = mu + std::pow(phi, h) * (y.back() - mu);
            // At h = 1 the ratio is 1, so the error is sigma itself. With phi = 0.8 and h = 2 it
            // is (1 - 0.4096) / 0.36 = 1.64, that is 1 + phi^2.
            const double se = std::sqrt(fit.sigma2 * (1 - std::pow(phi, 2 * h)) / (1 - phi * phi));
            QVERIFY(std::fabs(f.point[h - 1] - point) < 1e-12);
            QVERIFY(std::fabs(f.standard_error[h - 1] - se) < 1e-12);
            QVERIFY(std::fabs(f.upper_95[h - 1] - (point + z95 * se)) < 1e-12);
            QVERIFY(std::fabs(f.lower_95[h - 1] - (point - z95 * se)) < 1e-12);
        }
    }
    {
        // MA(1): the one-step variance v_n of the exact predictor, v_0 = 1 + theta^2, v_k = 1 +
        // theta^2 - theta^2 / v_(k-1); from two steps on, the mean and sigma^2 (1 + theta^2).
        ArimaOrder o;
        o.q = 1;
        o.mean = true;
        const std::vector<double> y = simulate({}, {0.5}, 2.0, 30, 5);
        const ArimaFit fit = fit_arima(y, o);
        QVERIFY(fit.outcome == ArimaOutcome::fitted);
        const ArimaForecast f = forecast_arima(y, fit, 3);
        QVERIFY(f.ok);
        const double theta = fit.coefficients.ma[0];
        double v = 1 + theta * theta;
        // One step per observation, so v ends as the variance for the value after the last. For
        // theta = 0.5 it runs 1.25, 1.05, 1.012 and on towards 1: each further observation tells
        // more about the last shock.
        for (std::size_t k = 1; k <= y.size(); ++k)
            v = 1 + theta * theta - theta * theta / v;
        QVERIFY(std::fabs(f.standard_error[0] - std::sqrt(fit.sigma2 * v)) < 1e-12);
        const double last_innovation = fit.innovations.back();
        // The last innovation is weighted by theta / v_(n-1) and not by theta alone, because the
        // exact predictor does not assume that the shock before the sample was zero. The variances
        // are in units of sigma^2.
        QVERIFY(std::fabs(f.point[0] - (fit.coefficients.mean +
                                        theta / fit.variances.back() * last_innovation)) < 1e-12);
        for (int h = 2; h <= 3; ++h) {
            QVERIFY(std::fabs(f.point[h - 1] - fit.coefficients.mean) < 1e-12);
            QVERIFY(std::fabs(f.standard_error[h - 1] -
                              std::sqrt(fit.sigma2 * (1 + theta * theta))) < 1e-12);
        }
    }
    {
        // A random walk: y_n, variance h sigma^2; a seasonal one: y_(n+h-s), ceil(h/s) sigma^2.
        ArimaOrder walk;
        walk.d = 1;
        ArimaOrder seasonal_walk;
        seasonal_walk.seasonal_d = 1;
        seasonal_walk.period = 4;
        const std::vector<double> y = simulate({}, {}, 0.0, 40, 9);
        const ArimaFit wf = fit_arima(y, walk);
        const ArimaFit sf = fit_arima(y, seasonal_walk);
        QVERIFY(wf.outcome == ArimaOutcome::fitted && sf.outcome == ArimaOutcome::fitted);
        // Neither walk has a coefficient to estimate, so sigma^2 is just the mean square of the 39
        // differences, with no mean removed.
        long double ss = 0;
        for (std::size_t t = 1; t < y.size(); ++t)
            ss += (long double)(y[t] - y[t - 1]) * (y[t] - y[t - 1]);
        QVERIFY(std::fabs(wf.sigma2 - double(ss / 39)) < 1e-13);
        const ArimaForecast fw = forecast_arima(y, wf, 9);
        const ArimaForecast fs = forecast_arima(y, sf, 9);
        QVERIFY(fw.ok && fs.ok);
        for (int h = 1; h <= 9; ++h) {
            QCOMPARE(fw.point[h - 1], y.back());
            QVERIFY(std::fabs(fw.standard_error[h - 1] - std::sqrt(h * wf.sigma2)) < 1e-12);
            // The last season is repeated: with 40 values, h = 1 to 4 read y[36] to y[39] and h =
            // 5 returns to y[36].
            QCOMPARE(fs.point[h - 1], y[y.size() - 4 + std::size_t((h - 1) % 4)]);
            // Integer division before the cast gives ceil(h / 4): 1 for h = 4, 2 for h = 5 and 3
            // for h = 9.
            const double seasons = double((h + 3) / 4);
            QVERIFY(std::fabs(fs.standard_error[h - 1] - std::sqrt(seasons * sf.sigma2)) < 1e-12);
        }
    }
}

void TestArima::guards_refuse_what_cannot_be_fitted()
{
    ArimaOrder o;
    o.p = 2;
    o.q = 2;
    o.mean = true;
    // Five coefficients and sigma^2 need at least 8 values.
    QVERIFY(fit_arima({1, 3, 2, 5, 4, 6, 5}, o).outcome == ArimaOutcome::too_few_observations);
    // Only the length limit is of interest here, so any other outcome is accepted.
    QVERIFY(fit_arima({1, 3, 2, 5, 4, 6, 5, 7}, o).outcome != ArimaOutcome::too_few_observations);
    // Differencing takes 13 of the 20 values and leaves 7. The series is constant as well, so this
    // also pins down that a short series is reported as such rather than as not_fitted.
    const ArimaFit seasonal = fit_arima(std::vector<double>(20, 1.0), airline());
    QVERIFY(seasonal.outcome == ArimaOutcome::too_few_observations);
    // Ten values are enough for this order, so the outcome comes from the NaN and not from the
    // length.
    QVERIFY(fit_arima({1, 2, NAN, 4, 5, 6, 7, 8, 9, 10}, o).outcome == ArimaOutcome::not_finite);
    // A constant series has no likelihood to maximise.
    QVERIFY(fit_arima(std::vector<double>(30, 2.0), o).outcome == ArimaOutcome::not_fitted);
}

namespace {

ArimaResult airline_result()
{
    ArimaResult r;
    const std::vector<double> y = log_air_passengers();
    r.series_name = "AIRPASS.DAT";
    r.fit = fit_arima(y, airline());
    r.forecast = forecast_arima(y, r.fit, 24);
    return r;
}

// Opened without QIODevice::Text, so CR LF pairs reach the checks unchanged on every platform.
std::string read_whole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

void TestArima::report_and_keys_read_the_same_fit()
{
    const ArimaResult r = airline_result();
    const ResultDescription d = describe_arima(r);
    QCOMPARE(d.word, std::string("model"));
    QCOMPARE(d.report_name, std::string("QLarima.txt"));
    // The map gives access by name and, through the result of emplace, exposes a key that occurs
    // twice. It sorts its entries, so the order in which the keys are written is kept apart in the
    // vector.
    std::map<std::string, ResultKey> by_key;
    std::vector<std::string> order;
    for (const ResultKey& k : d.keys) {
        QVERIFY2(by_key.emplace(k.key, k).second, k.key.c_str());
        order.push_back(k.key);
    }
    // Two coefficients of five keys, eight of the fit, 24 steps of six, the order and the count.
    QCOMPARE(d.keys.size(), std::size_t(2 + 2 * 5 + 8 + 24 * 6));
    QCOMPARE(order[0], std::string("order"));
    QCOMPARE(by_key["order"].text, std::string("0 1 1 0 1 1 12"));
    QCOMPARE(by_key["observations"].value, 131.0);
    QCOMPARE(by_key["parameter[1]"].text, std::string("ma1"));
    QCOMPARE(by_key["parameter[2]"].text, std::string("sma1"));
    QCOMPARE(by_key["estimate[1]"].value, r.fit.coefficients.ma[0]);
    QCOMPARE(by_key["std_error[2]"].value, r.fit.standard_errors[1]);
    QCOMPARE(by_key["log_likelihood"].value, r.fit.log_likelihood);
    QCOMPARE(by_key["aicc"].value, r.fit.aicc);
    QCOMPARE(by_key["ljung_box_lag"].value, 24.0);
    QCOMPARE(by_key["forecast[24]"].value, r.forecast.point[23]);
    QCOMPARE(by_key["upper_95[1]"].value, r.forecast.upper_95[0]);
    QCOMPARE(order.back(), std::string("upper_95[24]"));
    // The report's lines end CR LF and carry the same numbers at six decimals.
    QVERIFY(d.report.find('\n') == d.report.find("\r\n") + 1);
    QVERIFY(d.report.find("Modello ARIMA(0,1,1)(0,1,1)[12] di AIRPASS.DAT\r\n") == 0);
    for (const char* label : {"Log-verosimiglianza\t", "AICc\t", "sigma^2\t"}) {
        const std::size_t at = d.report.find(label);
        QVERIFY2(at != std::string::npos, label);
        // The number begins right after the label's tab and strtod stops at the CR. The tab also
        // keeps a label from matching a longer one.
        const double shown = std::strtod(d.report.c_str() + at + std::strlen(label), nullptr);
        const std::string key = std::string(label) == "AICc\t"      ? "aicc"
                                : std::string(label) == "sigma^2\t" ? "sigma2"
                                                                    : "log_likelihood";
        // Half a unit of the sixth decimal, the most that rounding can change: 244.6964868 is
        // shown as 244.696487, off by 2e-7.
        QVERIFY(std::fabs(shown - by_key[key].value) <= 5e-7);
    }
    std::istringstream lines(d.report);
    int forecast_rows = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int h = 0;
        double point = 0, se = 0;
        // Forecast rows are recognised by their form: a step from 1 to 24, two numbers and a long
        // line. The length keeps out shorter lines that happen to begin with numbers, and the
        // count after the loop shows that no row was missed.
        if (fields >> h >> point >> se && h >= 1 && h <= 24 && line.size() > 60) {
            QVERIFY(std::fabs(point - r.forecast.point[std::size_t(h - 1)]) <= 5e-7);
            QVERIFY(std::fabs(se - r.forecast.standard_error[std::size_t(h - 1)]) <= 5e-7);
            ++forecast_rows;
        }
    }
    QCOMPARE(forecast_rows, 24);
    // No fit, no keys.
    ArimaResult failed;
    QVERIFY(arima_keys(failed).empty());
}

void TestArima::series_files_are_written_all_or_none()
{
    const ArimaResult r = airline_result();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QCOMPARE(write_arima_files(r, folder), std::string());
    const std::string forecasts = read_whole(dir.filePath("QLprev.dat"));
    std::istringstream in(forecasts);
    std::size_t k = 0;
    for (std::string line; std::getline(in, line); ++k) {
        // std::getline removes the LF but leaves the CR, so this verifies the CR LF ending;
        // std::stod then ignores the CR.
        QVERIFY(line.ends_with('\r'));
        QVERIFY(std::fabs(std::stod(line) - r.forecast.point[k]) <= 5e-7);
    }
    QCOMPARE(k, std::size_t(24));
    // A lower bound on the size for 131 residuals: a number with six decimals takes at least 8
    // characters, before its line end.
    QCOMPARE(read_whole(dir.filePath("QLresarima.dat")).size() > 131 * 8, true);

    // In the exact form every value reads back to the same double.
    QTemporaryDir exact;
    QCOMPARE(write_arima_files(r, exact.path().toStdString(), SeriesNumberForm::exact),
             std::string());
    std::istringstream bounds(read_whole(exact.filePath("QLprev95sup.dat")));
    k = 0;
    for (std::string line; std::getline(bounds, line); ++k)
        QCOMPARE(std::stod(line), r.forecast.upper_95[k]);
    QCOMPARE(k, std::size_t(24));

    // A folder in place of one file: none of the four is replaced.
    QTemporaryDir other;
    const std::string old_text = "1.000000\r\n";
    for (const char* name : {"QLprev.dat", "QLprev95inf.dat", "QLresarima.dat"}) {
        QFile f(other.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old_text.c_str());
    }
    // A folder cannot be replaced by a file of the same name, which makes exactly one of the four
    // writes fail on any platform and without changing permissions.
    QVERIFY(QDir(other.path()).mkdir("QLprev95sup.dat"));
    // On failure the result is the name of the file that could not be written.
    QCOMPARE(write_arima_files(r, other.path().toStdString()), std::string("QLprev95sup.dat"));
    for (const char* name : {"QLprev.dat", "QLprev95inf.dat", "QLresarima.dat"})
        QCOMPARE(read_whole(other.filePath(name)), old_text);
    // Only the three old files may remain, so no temporary file is left behind. The folder is not
    // counted because of the QDir::Files filter.
    QCOMPARE(QDir(other.path()).entryList(QDir::Files).size(), 3);
}

// Supplies a main that runs the slots without creating an application object, as nothing here
// needs an event loop. The moc include after it is required because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_APPLESS_MAIN(TestArima)
#include "test_arima.moc"
