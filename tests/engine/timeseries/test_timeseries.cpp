// Tests of the time-series analyses against their definitions computed here (exact rationals,
// long double on explicitly built regressions) and against published values: the partial
// autocorrelations, the correlogram table and its Ljung-Box test, the lagged products, the
// limiting laws of the KPSS statistics, MacKinnon's surfaces and the unit-root tests.
#include "regression/least_squares.h"
#include "timeseries/bridge_laws.h"
#include "timeseries/correlogram_table.h"
#include "timeseries/lag_products.h"
#include "timeseries/mackinnon.h"
#include "timeseries/partial_autocorrelation.h"
#include "timeseries/unit_root.h"

#include <QtTest>

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

using Rational = boost::multiprecision::cpp_rational;
using Series = std::vector<double>;
using Matrix = std::vector<std::vector<long double>>;

// r_k = sum_{t >= k} (x_t - m)(x_{t-k} - m) / sum (x_t - m)^2, exactly.
std::vector<Rational> exact_autocorrelations(const Series& x)
{
    // The cast to long long drops any fraction, so the series given here must hold whole numbers:
    // 2.5 would enter as 2 and the result would no longer be exact for the doubles passed in.
    Rational mean = 0;
    for (double v : x)
        mean += Rational(static_cast<long long>(v));
    mean /= static_cast<long long>(x.size());
    std::vector<Rational> d;
    for (double v : x)
        d.push_back(Rational(static_cast<long long>(v)) - mean);
    // The series must not be constant, since q would be 0 and every r_k divides by it. For {2, 7}
    // the mean is 9/2, the deviations are -5/2 and 5/2, q is 25/2 and r_1 = (-25/4) / (25/2) =
    // -1/2.
    Rational q = 0;
    for (const Rational& v : d)
        q += v * v;
    std::vector<Rational> r(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        Rational s = 0;
        for (std::size_t t = k; t < x.size(); ++t)
            s += d[t] * d[t - k];
        r[k] = s / q;
    }
    return r;
}

// The last coefficient of the Yule-Walker system of order k, R phi = (r_1 .. r_k), solved
// exactly by Gaussian elimination: the partial autocorrelation's definition.
Rational yule_walker_last(const std::vector<Rational>& r, std::size_t k)
{
    // Row i holds R in columns 0 .. k - 1 and the right-hand side r_(i+1) in column k. The order k
    // must be at least 1, as the return reads row k - 1; for k = 1 the system is 1 * phi = r_1.
    std::vector<std::vector<Rational>> a(k, std::vector<Rational>(k + 1));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j)
            a[i][j] = r[i > j ? i - j : j - i];
        a[i][k] = r[i + 1];
    }
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t p = c;
        // In exact arithmetic a pivot of any size will do, so the first nonzero one is taken. The
        // search has no bound of its own: it ends because R is nonsingular, which holds for the
        // autocorrelations of a series that is not constant.
        while (a[p][c] == 0)
            ++p;
        std::swap(a[p], a[c]);
        // Column c is cleared above the pivot as well as below it. That leaves the last row with
        // its diagonal and its right-hand side alone, so no back substitution is needed.
        for (std::size_t i = 0; i < k; ++i) {
            if (i == c || a[i][c] == 0)
                continue;
            // The factor is taken out before the inner loop, whose first step sets a[i][c] to
            // zero.
            const Rational f = a[i][c] / a[c][c];
            for (std::size_t j = c; j <= k; ++j)
                a[i][j] -= f * a[c][j];
        }
    }
    // The rows were never scaled to a unit diagonal, so the pivot is divided out here.
    return a[k - 1][k] / a[k - 1][k - 1];
}

// The solution of the normal equations X'X b = X'y of an explicitly built design, in long
// double with partial pivoting; the inverse's diagonal in `inverse_diagonal`.
std::vector<long double> solve_normal_equations(const Matrix& columns,
                                                const std::vector<long double>& y,
                                                std::vector<long double>& inverse_diagonal)
{
    const std::size_t p = columns.size();
    const std::size_t n = y.size();
    // One array carries three blocks: X'X in columns 0 .. p - 1, the identity in p .. 2p - 1,
    // which elimination turns into the inverse, and X'y in column 2p. `columns` is indexed by
    // regressor first, then by observation.
    Matrix a(p, std::vector<long double>(2 * p + 1, 0.0L));
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < p; ++j)
            for (std::size_t t = 0; t < n; ++t)
                a[i][j] += columns[i][t] * columns[j][t];
        for (std::size_t t = 0; t < n; ++t)
            a[i][2 * p] += columns[i][t] * y[t];
        a[i][p + i] = 1;
    }
    for (std::size_t c = 0; c < p; ++c) {
        // The entry largest in magnitude becomes the pivot, which limits the growth of rounding
        // errors. Whole rows are swapped, so the identity block and the right-hand side move along
        // and row i still ends up giving unknown i.
        std::size_t best = c;
        for (std::size_t i = c + 1; i < p; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[best][c]))
                best = i;
        std::swap(a[best], a[c]);
        for (std::size_t i = 0; i < p; ++i) {
            if (i == c)
                continue;
            const long double f = a[i][c] / a[c][c];
            for (std::size_t j = c; j <= 2 * p; ++j)
                a[i][j] -= f * a[c][j];
        }
    }
    std::vector<long double> b(p);
    inverse_diagonal.assign(p, 0);
    // After the elimination X'X is diagonal but not scaled, so both the solution and the inverse's
    // entry (i, i) are divided by the row's own pivot.
    for (std::size_t i = 0; i < p; ++i) {
        b[i] = a[i][2 * p] / a[i][i];
        inverse_diagonal[i] = a[i][p + i] / a[i][i];
    }
    return b;
}

// A least-squares fit with what the tests compare. The standard error and t ratio belong to the
// last column alone, so a caller puts the regressor under test at the end of its design.
struct DirectFit {
    std::vector<long double> coefficients;
    std::vector<long double> residuals;
    long double rss = 0;
    long double t_last = 0; // the t ratio of the last column
    long double se_last = 0;
};

// Solves for the coefficients, recomputes the residuals from the design itself, and derives the
// last coefficient's standard error as sqrt(s2 * (X'X)^-1_pp). The t ratio is against zero; a test
// against another value, such as 1 in the Phillips-Perron regression, has to rebuild it from the
// coefficient and se_last.
DirectFit fit_directly(const Matrix& columns, const std::vector<long double>& y)
{
    DirectFit f;
    std::vector<long double> inverse;
    f.coefficients = solve_normal_equations(columns, y, inverse);
    const std::size_t p = columns.size();
    for (std::size_t t = 0; t < y.size(); ++t) {
        long double e = y[t];
        for (std::size_t j = 0; j < p; ++j)
            e -= f.coefficients[j] * columns[j][t];
        f.residuals.push_back(e);
        f.rss += e * e;
    }
    // The variance divides by the observations less the parameters. There must be more rows than
    // columns: with as many the divisor is 0, and with fewer the unsigned difference wraps round.
    const long double s2 = f.rss / static_cast<long double>(y.size() - p);
    f.se_last = std::sqrt(s2 * inverse[p - 1]);
    f.t_last = f.coefficients[p - 1] / f.se_last;
    return f;
}

// The ADF regression of y (0-based, y[0] = y_1) with k lags, built column by column over
// t = first .. n (1-based), the level y_(t-1) last.
DirectFit direct_adf(const Series& y, bool trend, std::size_t k, std::size_t first)
{
    // The dependent variable is the difference y_t - y_(t-1), so a unit root means a zero
    // coefficient on the level and t_last is the ADF statistic directly.
    const std::size_t n = y.size();
    Matrix columns(trend ? 2 : 1);
    std::vector<long double> dependent;
    std::vector<std::vector<long double>> lags(k);
    std::vector<long double> level;
    // `first` must be at least k + 2, because the longest lag reads y_(t-k-1). With k = 2 and
    // first = 4 that is y_1, the earliest value; a smaller start would index before the series.
    // The sample has n - first + 1 rows, here n - 3.
    for (std::size_t t = first; t <= n; ++t) {
        // Turns the 1-based time of the formulas into the 0-based index of the vector, so at(1) is
        // y[0].
        const auto at = [&](std::size_t s) { return static_cast<long double>(y[s - 1]); };
        dependent.push_back(at(t) - at(t - 1));
        columns[0].push_back(1);
        if (trend)
            columns[1].push_back(static_cast<long double>(t));
        for (std::size_t i = 1; i <= k; ++i)
            lags[i - 1].push_back(at(t - i) - at(t - i - 1));
        level.push_back(at(t - 1));
    }
    // The lags are collected apart and appended now so that the level can follow them;
    // fit_directly reports on the last column, and any other order would give the t ratio of a
    // lag.
    for (auto& lag : lags)
        columns.push_back(lag);
    columns.push_back(level);
    return fit_directly(columns, dependent);
}

// The long-run variance with Bartlett weights: the variance plus twice the weighted
// autocovariances up to lag l. For l = 3 the weights are 3/4, 1/2 and 1/4. No mean is subtracted,
// which is right for residuals of a regression that contains a constant, as both callers' do.
long double bartlett(const std::vector<long double>& e, int l)
{
    const std::size_t n = e.size();
    long double v = 0;
    for (int j = 0; j <= l; ++j) {
        long double g = 0;
        for (std::size_t t = static_cast<std::size_t>(j); t < n; ++t)
            g += e[t] * e[t - static_cast<std::size_t>(j)];
        // Every autocovariance is divided by n and not by its n - j terms. With the Bartlett
        // weights this keeps the estimate from going negative.
        g /= static_cast<long double>(n);
        v += j == 0 ? g : 2 * (1 - static_cast<long double>(j) / (l + 1)) * g;
    }
    return v;
}

// Regresses the series on a constant, with t added for the trend case, and returns the sum of the
// squared partial sums of the residuals over n^2 times their long-run variance. The partial sums
// depend on the residuals staying in time order.
long double direct_kpss(const Series& y, bool trend)
{
    Matrix columns(1);
    std::vector<long double> values;
    for (std::size_t t = 1; t <= y.size(); ++t) {
        columns[0].push_back(1);
        if (trend) {
            // The resize takes effect on the first pass and changes nothing afterwards, so the
            // trend values already stored are kept.
            columns.resize(2);
            columns[1].push_back(static_cast<long double>(t));
        }
        values.push_back(y[t - 1]);
    }
    const DirectFit f = fit_directly(columns, values);
    long double s = 0;
    long double squares = 0;
    for (long double e : f.residuals) {
        s += e;
        squares += s * s;
    }
    const long double n = static_cast<long double>(y.size());
    // The truncation comes from the engine's own bartlett_lags, so this check covers the statistic
    // given that lag; the lag rule itself is checked by lag_orders_are_exact_fourth_roots.
    return squares / (n * n * bartlett(f.residuals, bartlett_lags(static_cast<int>(y.size()))));
}

// The Z_t statistic of Phillips and Perron: the t ratio of an unaugmented regression, corrected
// for serial correlation through the long-run variance of its residuals. Unlike the ADF
// regression, this one has the level y_t on the left, so a unit root is a coefficient of 1.
long double direct_phillips_perron(const Series& y, bool trend)
{
    Matrix columns(trend ? 3 : 2);
    std::vector<long double> values;
    // The first value serves only as a lag, so the regression has n - 1 rows, and both tt and the
    // Bartlett lag are taken from that count.
    for (std::size_t t = 2; t <= y.size(); ++t) {
        columns[0].push_back(1);
        if (trend)
            columns[1].push_back(static_cast<long double>(t));
        // y[t - 2] is y_(t-1) in 1-based time. back() is the lagged level in both layouts: column
        // 1 without a trend, column 2 with one.
        columns.back().push_back(y[t - 2]);
        values.push_back(y[t - 1]);
    }
    const DirectFit f = fit_directly(columns, values);
    const long double tt = static_cast<long double>(values.size());
    const std::size_t p = columns.size();
    const int l = bartlett_lags(static_cast<int>(values.size()));
    // Two residual variances are at work: g0 divides the sum of squares by the row count, as the
    // autocovariances do, while s below divides by the degrees of freedom, as the standard error
    // does. Exchanging them would shift the statistic in short samples.
    const long double g0 = f.rss / tt;
    const long double lambda2 = bartlett(f.residuals, l);
    const long double s = std::sqrt(f.rss / (tt - p));
    const long double se = f.se_last;
    const long double t_rho = (f.coefficients[p - 1] - 1) / se;
    // The first term rescales the t ratio and the second removes the bias that serial correlation
    // leaves. If lambda2 equals g0 the factor is 1 and the second term vanishes, which leaves
    // t_rho.
    return std::sqrt(g0 / lambda2) * t_rho -
           (lambda2 - g0) / (2 * std::sqrt(lambda2)) * tt * se / s;
}

// Series the regressions are tried on: a random walk, a stationary AR(1), a walk with drift and
// an AR(2) in the differences, each of n values from its own seed.
Series make_series(const QString& kind, std::size_t n, unsigned seed = 11)
{
    // The fixed seed repeats the same series on every run. The standard does not prescribe how
    // normal_distribution draws, so another standard library can give other values, and the tests
    // must not depend on particular ones.
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> z;
    Series y(n);
    double level = 10;
    double previous = 0;
    double d1 = 0;
    double d2 = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double e = z(gen);
        if (kind == "walk") {
            level += e;
        } else if (kind == "ar1") {
            previous = 0.5 * previous + e;
            level = 3 + previous;
        } else if (kind == "drift") {
            level += 0.4 + e;
        } else {
            // Any kind other than the three named above lands here, "ar2" included, so a misspelt
            // kind would give this series without an error. The differences follow 0.6 d_(t-1) -
            // 0.3 d_(t-2) + e, and d2 has to take over d1 before d1 is replaced.
            const double d = 0.6 * d1 - 0.3 * d2 + e;
            d2 = d1;
            d1 = d;
            level += d;
        }
        y[t] = level;
    }
    return y;
}

// The expected value must not be zero. A NaN on either side, or 0 against 0, gives NaN, which
// fails the callers' "less than" checks and so does not pass unnoticed.
double relative_error(long double expected, double actual)
{
    return static_cast<double>(std::fabs((actual - expected) / expected));
}

// P(chi^2_k > q) by its recurrence in k: Q_1 = erfc(sqrt(q/2)), Q_2 = e^(-q/2),
// Q_(k+2) = Q_k + (q/2)^(k/2) e^(-q/2) / Gamma(k/2 + 1).
double chi_squared_tail(double q, int k)
{
    // The parity of k picks the start of the recurrence. For k = 4 the tail starts at Q_2 = e^(-h)
    // and j = 2 adds h e^(-h), so the result is (1 + h) e^(-h); for k = 1 or 2 the loop does not
    // run.
    const long double h = q / 2.0L;
    long double tail = k % 2 == 1 ? std::erfc(std::sqrt(h)) : std::exp(-h);
    // The added term is formed through logarithms, so that the power and the gamma function cannot
    // overflow on their own before they cancel.
    for (int j = k % 2 == 1 ? 1 : 2; j < k; j += 2)
        tail += std::exp(static_cast<long double>(j) / 2 * std::log(h) - h -
                         std::lgamma(static_cast<long double>(j) / 2 + 1));
    return static_cast<double>(tail);
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data fills a table, and the
// slot of the same name without the suffix runs once for each row, reading the columns by name
// through QFETCH; the names and types in the two must therefore agree. The helpers above give the
// second, independent computation, and the slots compare the engine's results with it.
class TestTimeSeries : public QObject {
    Q_OBJECT

  private slots:
    // phi_kk from the recursion equals the last Yule-Walker coefficient of order k, solved
    // exactly from the exact autocorrelations.
    void partial_autocorrelation_is_the_yule_walker_coefficient_data()
    {
        // The rows hold whole numbers and none is constant, as exact_autocorrelations needs. The
        // two-value row is the smallest series with a lag: its one partial autocorrelation is r_1
        // = -1/2.
        QTest::addColumn<Series>("x");
        QTest::newRow("squares") << Series{1, 4, 9, 16, 25, 36, 49, 64};
        QTest::newRow("alternating") << Series{3, -1, 4, -1, 5, -9, 2, -6, 5, -3};
        QTest::newRow("seasonal") << Series{5, 9, 2, 6, 10, 3, 5, 9, 1, 7, 11, 2, 6};
        QTest::newRow("two values") << Series{2, 7};
    }

    void partial_autocorrelation_is_the_yule_walker_coefficient()
    {
        QFETCH(Series, x);
        const std::vector<Rational> exact = exact_autocorrelations(x);
        // The recursion receives the exact autocorrelations rounded once to double, so a
        // difference found below comes from the recursion and not from computing r.
        std::vector<double> r;
        for (const Rational& v : exact)
            r.push_back(static_cast<double>(v));
        const int lags = partial_autocorrelation_lags(static_cast<int>(x.size()));
        QCOMPARE(lags, int(x.size()) - 1);
        const std::vector<double> phi = compute_partial_autocorrelation(r, lags);
        QCOMPARE(phi.size(), x.size());
        QCOMPARE(phi[0], 1.0);
        for (std::size_t k = 1; k < phi.size(); ++k) {
            const double expected = static_cast<double>(yule_walker_last(exact, k));
            // The bound is absolute because a partial autocorrelation can lie close to zero, where
            // a relative bound would ask for more than double arithmetic can give.
            QVERIFY2(std::fabs(phi[k] - expected) <= 1e-13,
                     qPrintable(QString("lag %1: %2 vs %3").arg(k).arg(phi[k]).arg(expected)));
        }
    }

    void partial_autocorrelation_lags_and_constant_series()
    {
        // The expected count is n - 1 up to a ceiling of 400, reached at 401 values, and 0 rather
        // than -1 for an empty series.
        for (const auto& [n, lags] : std::vector<std::pair<int, int>>{
                 {0, 0}, {1, 0}, {2, 1}, {41, 40}, {401, 400}, {10000000, 400}})
            QCOMPARE(partial_autocorrelation_lags(n), lags);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN beyond lag 0 is what a constant series leads to, its autocorrelations being 0 / 0.
        // They must come out as NaN again, while lag 0 stays 1.
        const std::vector<double> phi =
            compute_partial_autocorrelation(Series{1, nan, nan, nan}, 3);
        QCOMPARE(phi[0], 1.0);
        for (std::size_t k = 1; k < phi.size(); ++k)
            QVERIFY(std::isnan(phi[k]));
    }

    // Q_k and its p-value from their definitions, the proposed and largest lag counts, and
    // the keys in their order.
    void correlogram_table_follows_its_definition()
    {
        const Series x{5, 9, 2, 6, 10, 3, 5, 9, 1, 7, 11, 2, 6, 4, 8, 12, 3, 5};
        const std::vector<Rational> exact = exact_autocorrelations(x);
        std::vector<double> r;
        for (const Rational& v : exact)
            r.push_back(static_cast<double>(v));
        const int n = static_cast<int>(x.size());
        // Asking for 1000 lags of 18 values must give 17, the last lag at which a product of two
        // values exists.
        const CorrelogramTable table = compute_correlogram_table(r, n, 1000);
        QCOMPARE(table.lags, n - 1);
        Rational sum = 0;
        for (int k = 1; k <= table.lags; ++k) {
            // The sum runs on from lag to lag, so Q_k = n (n + 2) * sum of r_j^2 / (n - j) for j
            // up to k, with n (n + 2) = 360 here. The divisor n - k never falls below 1, because
            // the lags end at n - 1.
            sum +=
                exact[static_cast<std::size_t>(k)] * exact[static_cast<std::size_t>(k)] / (n - k);
            const double q = static_cast<double>(Rational(n * (n + 2)) * sum);
            QVERIFY(relative_error(q, table.ljung_box_q[static_cast<std::size_t>(k)]) < 1e-13);
            // Q_k is referred to a chi-squared law with k degrees of freedom. The p-value is taken
            // from the q computed here and compared absolutely, since it may be tiny.
            const double p = chi_squared_tail(q, k);
            QVERIFY2(std::fabs(table.ljung_box_p_value[static_cast<std::size_t>(k)] - p) < 1e-12,
                     qPrintable(QString("lag %1").arg(k)));
            QCOMPARE(table.acf[static_cast<std::size_t>(k)], r[static_cast<std::size_t>(k)]);
        }

        // These pairs agree with the smaller of n - 1 and floor(10 log10 n): 99 values give 19.96
        // and so 19, 100 give exactly 20, while for 5 values the limit n - 1 = 4 is the smaller.
        for (const auto& [count, proposed] : std::vector<std::pair<int, int>>{
                 {2, 1}, {5, 4}, {11, 10}, {99, 19}, {100, 20}, {1000, 30}, {10000000, 70}})
            QCOMPARE(proposed_correlogram_lags(count), proposed);
        QCOMPARE(most_correlogram_lags(1000), 400);

        // Three lags keep the whole key list short enough to write out. The order is part of what
        // is tested: all lags of one quantity, then the next.
        const CorrelogramTable three = compute_correlogram_table(r, n, 3);
        const ResultDescription d = describe_correlogram_table(three, "S.DAT");
        QCOMPARE(d.word, std::string("correlogram"));
        QCOMPARE(d.report_name, std::string("QLcorrel.txt"));
        QStringList keys;
        for (const ResultKey& k : d.keys)
            keys << QString::fromStdString(k.key);
        QCOMPARE(keys, (QStringList{"lags", "acf[1]", "acf[2]", "acf[3]", "pacf[1]", "pacf[2]",
                                    "pacf[3]", "ljung_box_q[1]", "ljung_box_q[2]", "ljung_box_q[3]",
                                    "ljung_box_p_value[1]", "ljung_box_p_value[2]",
                                    "ljung_box_p_value[3]"}));
        // Positions follow from that order: key 0 is the lag count, 1 to 3 are the
        // autocorrelations, and 4 is the first partial autocorrelation.
        QCOMPARE(d.keys[0].value, 3.0);
        QCOMPARE(d.keys[4].value, three.pacf[1]);
        QVERIFY(d.report.find("\r\n") != std::string::npos);
        QVERIFY(d.report.find("S.DAT") != std::string::npos);
    }

    void correlogram_of_a_constant_series_prints_no_number_for_nan()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const CorrelogramTable table = compute_correlogram_table(Series{nan, nan, nan, nan}, 4, 3);
        const ResultDescription d = describe_correlogram_table(table, {});
        // The search covers the whole report, so its fixed wording must not contain the letters
        // "nan" either. An undefined number is expected to print as "n.d.".
        QVERIFY(d.report.find("nan") == std::string::npos);
        QVERIFY(d.report.find("n.d.") != std::string::npos);
    }

    // The lagged products against plain long double sums, across chunks, threads and lags
    // longer than the sequence.
    void lagged_products_are_the_plain_sums_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("max_lag");
        // With 5 values and lags up to 9, lags 5 to 9 have no pair of values and their sums must
        // be 0.
        QTest::newRow("short, lags beyond it") << 5 << 9;
        QTest::newRow("one chunk and a part") << 3001 << 13;
        QTest::newRow("several threads") << 300007 << 21;
    }

    void lagged_products_are_the_plain_sums()
    {
        QFETCH(int, n);
        QFETCH(int, max_lag);
        std::mt19937_64 gen(5);
        std::uniform_real_distribution<double> u(-1, 1);
        Series x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = u(gen);
        const std::vector<long double> c =
            sum_lagged_products(x.data(), x.size(), static_cast<std::size_t>(max_lag));
        QCOMPARE(c.size(), std::size_t(max_lag) + 1);
        for (int h = 0; h <= max_lag; ++h) {
            long double expected = 0;
            // The condition s + h < n leaves the loop empty once the lag reaches the length, so
            // those lags expect exactly 0.
            for (int s = 0; s + h < n; ++s)
                expected += static_cast<long double>(x[std::size_t(s)]) * x[std::size_t(s + h)];
            // The bound is absolute for sums near zero and relative for large ones. For 300007
            // uniform draws on (-1, 1) the lag 0 sum is near 100000, a third of the count, and the
            // bound near 1e-7.
            QVERIFY2(std::fabs(c[std::size_t(h)] - expected) <= 1e-12L * (1 + std::fabs(expected)),
                     qPrintable(QString("lag %1").arg(h)));
        }
    }

    // The level law is the Cramer-von Mises omega^2 law, whose upper points Anderson and
    // Darling (1952) published to five digits; KPSS (1992) published both laws' points to three
    // digits from a simulation, within about 1 % of the exact points.
    void bridge_laws_give_the_published_points_data()
    {
        QTest::addColumn<bool>("trend");
        QTest::addColumn<double>("probability");
        QTest::addColumn<double>("exact"); // 0: none published
        QTest::addColumn<double>("kpss");
        // The two columns get separate bounds below: 1e-5 for the five-digit points, 1.5 % for the
        // simulated ones. At 2.5 % the two differ by 0.0066, within the allowed 0.0086, so a
        // correct quantile passes both.
        QTest::newRow("level 10%") << false << 0.10 << 0.34730 << 0.347;
        QTest::newRow("level 5%") << false << 0.05 << 0.46136 << 0.463;
        QTest::newRow("level 2.5%") << false << 0.025 << 0.58061 << 0.574;
        QTest::newRow("level 1%") << false << 0.01 << 0.74346 << 0.739;
        QTest::newRow("trend 10%") << true << 0.10 << 0.0 << 0.119;
        QTest::newRow("trend 5%") << true << 0.05 << 0.0 << 0.146;
        QTest::newRow("trend 2.5%") << true << 0.025 << 0.0 << 0.176;
        QTest::newRow("trend 1%") << true << 0.01 << 0.0 << 0.216;
    }

    void bridge_laws_give_the_published_points()
    {
        QFETCH(bool, trend);
        QFETCH(double, probability);
        QFETCH(double, exact);
        QFETCH(double, kpss);
        const BridgeLevel level = trend ? BridgeLevel::second : BridgeLevel::first;
        const double point = bridge_integral_quantile(probability, level);
        if (exact > 0)
            QVERIFY2(std::fabs(point - exact) < 1e-5, qPrintable(QString::number(point, 'g', 10)));
        QVERIFY2(std::fabs(point - kpss) < 0.015 * kpss,
                 qPrintable(QString::number(point, 'g', 10)));
        // The quantile is put back into the tail function, so the two must be inverses of each
        // other. This also checks the trend law more finely than its three-digit points can.
        QVERIFY(std::fabs(bridge_integral_upper_tail(point, level) - probability) < 1e-9);
    }

    // The whole law at once: its mean is the sum of the eigenvalues, the integral of the
    // bridge's variance (1/6 and 1/15), and its second moment (sum lambda)^2 + 2 sum lambda^2
    // (1/20 and 13/2100), both integrals of the upper tail over x.
    void bridge_laws_have_their_moments_data()
    {
        QTest::addColumn<bool>("trend");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("end"); // where the tail is below 1e-12
        QTest::newRow("level") << false << 1.0 / 6 << 1.0 / 20 << 6.0;
        QTest::newRow("trend") << true << 1.0 / 15 << 13.0 / 2100 << 2.0;
    }

    void bridge_laws_have_their_moments()
    {
        QFETCH(bool, trend);
        QFETCH(double, mean);
        QFETCH(double, second);
        QFETCH(double, end);
        const BridgeLevel level = trend ? BridgeLevel::second : BridgeLevel::first;
        // Gauss-Legendre with 12 nodes on panels that narrow towards 0, where the tail bends.
        static const double nodes[] = {0.1252334085114689, 0.3678314989981802, 0.5873179542866175,
                                       0.7699026741943047, 0.9041172563704749, 0.9815606342467192};
        static const double weights[] = {0.2491470458134028, 0.2334925365383548,
                                         0.2031674267230659, 0.1600783285433462,
                                         0.1069393259953184, 0.0471753363865118};
        // For a variable that is never negative, the mean is the integral of P(X > x) and the
        // second moment the integral of 2 x P(X > x). Both are summed over the same nodes.
        long double m1 = 0;
        long double m2 = 0;
        double lo = 0;
        // The first panel is end / 64 wide and its upper edge then doubles. For end = 6 the edges
        // are 0.09375, 0.1875, 0.375, 0.75, 1.5, 3 and 6, seven panels. lo must take the old hi
        // before hi doubles, or a panel would be skipped.
        for (double hi = end / 64; lo < end; lo = hi, hi = std::min(end, hi * 2)) {
            const double half = (hi - lo) / 2;
            const double mid = (hi + lo) / 2;
            // The rule is symmetric about the middle of the panel, so six positive nodes with
            // their weights, used with both signs, make the twelve points.
            for (int i = 0; i < 6; ++i)
                for (int sign : {-1, 1}) {
                    const double x = mid + sign * half * nodes[i];
                    const double tail = bridge_integral_upper_tail(x, level);
                    m1 += weights[i] * half * tail;
                    m2 += weights[i] * half * 2 * x * tail;
                }
        }
        QVERIFY2(relative_error(mean, static_cast<double>(m1)) < 1e-7,
                 qPrintable(QString::number(double(m1), 'g', 12)));
        QVERIFY2(relative_error(second, static_cast<double>(m2)) < 1e-7,
                 qPrintable(QString::number(double(m2), 'g', 12)));
    }

    void bridge_law_tails_at_the_ends()
    {
        for (BridgeLevel level : {BridgeLevel::first, BridgeLevel::second}) {
            // The quantity is an integral of a square and cannot be negative, so at 0 and below
            // the tail is the whole probability.
            QCOMPARE(bridge_integral_upper_tail(0, level), 1.0);
            QCOMPARE(bridge_integral_upper_tail(-3, level), 1.0);
            QVERIFY(std::isnan(bridge_integral_upper_tail(std::nan(""), level)));
            QVERIFY(bridge_integral_upper_tail(20, level) < 1e-40);
            double previous = 1;
            // The comparison is strict, also against the 1 it starts from, so the tail at 0.01
            // must already be below 1 in double. A start much nearer to 0 would fail by rounding
            // alone, as the probability left below x vanishes very fast there.
            for (double x = 0.01; x < 2; x *= 1.5) {
                const double p = bridge_integral_upper_tail(x, level);
                QVERIFY(p < previous);
                previous = p;
            }
        }
    }

    // The values the response surfaces were published with: MacKinnon (2010) at T = 100 and
    // asymptotically; the 1994 distribution functions, fitted apart from them, give those
    // asymptotic points their levels.
    void mackinnon_surfaces_give_the_published_values_data()
    {
        QTest::addColumn<bool>("trend");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("observations");
        QTest::addColumn<double>("critical");
        QTest::newRow("c 1% T=100") << false << 1 << 100 << -3.49750;
        QTest::newRow("c 5% T=100") << false << 5 << 100 << -2.89091;
        QTest::newRow("c 10% T=100") << false << 10 << 100 << -2.58243;
        // A sample of 1000000000 stands for the asymptotic case: the surface's terms in powers of
        // 1 / T fall far below the tolerance.
        QTest::newRow("c 1% asymptotic") << false << 1 << 1000000000 << -3.43035;
        QTest::newRow("c 5% asymptotic") << false << 5 << 1000000000 << -2.86154;
        QTest::newRow("c 10% asymptotic") << false << 10 << 1000000000 << -2.56677;
        QTest::newRow("ct 1% asymptotic") << true << 1 << 1000000000 << -3.95877;
        QTest::newRow("ct 5% asymptotic") << true << 5 << 1000000000 << -3.41049;
        QTest::newRow("ct 10% asymptotic") << true << 10 << 1000000000 << -3.12705;
    }

    void mackinnon_surfaces_give_the_published_values()
    {
        QFETCH(bool, trend);
        QFETCH(int, level);
        QFETCH(int, observations);
        QFETCH(double, critical);
        const UnitRootCase terms = trend ? UnitRootCase::constant_trend : UnitRootCase::constant;
        // The published values have five decimals, so rounding alone can account for 5e-6 of the
        // difference.
        QVERIFY(std::fabs(mackinnon_critical_value(level, observations, terms) - critical) < 6e-6);
        // mackinnon_p_value takes no sample size, so it is compared at the asymptotic rows and not
        // at T = 100, where the critical value belongs to a finite sample.
        if (observations > 1000000)
            QVERIFY(std::fabs(mackinnon_p_value(critical, terms) - level / 100.0) < 2e-4);
    }

    void mackinnon_p_values_rise_with_the_statistic()
    {
        for (UnitRootCase terms : {UnitRootCase::constant, UnitRootCase::constant_trend}) {
            QCOMPARE(mackinnon_p_value(-40, terms), 0.0);
            QCOMPARE(mackinnon_p_value(4, terms), 1.0);
            QVERIFY(std::isnan(mackinnon_p_value(std::nan(""), terms)));
            double previous = 0;
            for (double t = -15; t < 0.6; t += 0.01) {
                const double p = mackinnon_p_value(t, terms);
                // The approximation joins separate polynomials for small and large p, which need
                // not meet exactly, so a drop of up to 2e-3 between neighbouring steps is allowed.
                // A plain "not less" would be too strict at the join.
                QVERIFY2(p >= previous - 2e-3, qPrintable(QString::number(t)));
                previous = p;
            }
            // The level is a percentage and 2 is not one of 1, 5 and 10, so NaN is expected and
            // not a neighbouring level's value.
            QVERIFY(std::isnan(mackinnon_critical_value(2, 100, terms)));
        }
    }

    // The lag orders' fourth roots, exact at their steps.
    void lag_orders_are_exact_fourth_roots()
    {
        // The values are floor(4 (T / 100)^(1/4)) and floor(12 (T / 100)^(1/4)). At T = 1600 the
        // root is exactly 2, giving 8 and 24; a root rounded slightly down would give 7 and 23,
        // which belong to 1599.
        for (const auto& [count, bartlett_l, adf_k] :
             std::vector<std::tuple<int, int, int>>{{1, 1, 3},
                                                    {99, 3, 11},
                                                    {100, 4, 12},
                                                    {1599, 7, 23},
                                                    {1600, 8, 24},
                                                    {10000000, 71, 213}}) {
            QCOMPARE(bartlett_lags(count), bartlett_l);
            QCOMPARE(adf_most_lags(count), adf_k);
        }
    }

    // tau, eta and Z_t against the regressions built column by column and solved here.
    void unit_root_statistics_follow_their_definitions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("lags");
        QTest::newRow("walk, k = 0") << "walk" << 60 << 0;
        QTest::newRow("ar1, k = 2") << "ar1" << 80 << 2;
        QTest::newRow("drift, k = 5") << "drift" << 150 << 5;
        QTest::newRow("ar2, k = 3") << "ar2" << 400 << 3;
    }

    void unit_root_statistics_follow_their_definitions()
    {
        QFETCH(QString, kind);
        QFETCH(int, n);
        QFETCH(int, lags);
        const Series y = make_series(kind, static_cast<std::size_t>(n));
        // A lag count of 0 or more is used as given, hence `automatic` is false below; the tests
        // of the automatic order pass -1.
        const UnitRootTests tests = run_unit_root_tests(y.data(), y.size(), lags);
        QCOMPARE(tests.observations, n);
        const std::size_t k = static_cast<std::size_t>(lags);
        for (const DickeyFullerTest* adf : {&tests.adf_c, &tests.adf_ct}) {
            const bool trend = adf->terms == UnitRootCase::constant_trend;
            QVERIFY(adf->defined && !adf->automatic);
            QCOMPARE(adf->lags, lags);
            // Differencing costs one observation and the lags cost one apiece: 150 values with 5
            // lags leave 144. The critical values below are taken at this count and not at n.
            QCOMPARE(adf->observations, n - lags - 1);
            // Starting at k + 2 uses every row the lags allow, which is the sample the engine
            // reports on when the order is given.
            const DirectFit direct = direct_adf(y, trend, k, k + 2);
            QVERIFY2(
                relative_error(direct.t_last, adf->statistic) < 1e-9,
                qPrintable(QString("%1 vs %2").arg(double(direct.t_last)).arg(adf->statistic)));
            QCOMPARE(adf->p_value, mackinnon_p_value(adf->statistic, adf->terms));
            QCOMPARE(adf->critical_5, mackinnon_critical_value(5, n - lags - 1, adf->terms));
        }
        QVERIFY(relative_error(direct_kpss(y, false), tests.kpss_level.statistic) < 1e-9);
        QVERIFY(relative_error(direct_kpss(y, true), tests.kpss_trend.statistic) < 1e-9);
        QCOMPARE(tests.kpss_level.p_value,
                 bridge_integral_upper_tail(tests.kpss_level.statistic, BridgeLevel::first));
        QCOMPARE(tests.kpss_trend.p_value,
                 bridge_integral_upper_tail(tests.kpss_trend.statistic, BridgeLevel::second));
        // KPSS has n residuals, while the Phillips-Perron regression loses the first value; that
        // is why its lag and critical values use n - 1.
        QCOMPARE(tests.kpss_level.lags, bartlett_lags(n));
        QVERIFY(relative_error(direct_phillips_perron(y, false), tests.pp_c.statistic) < 1e-9);
        QVERIFY(relative_error(direct_phillips_perron(y, true), tests.pp_ct.statistic) < 1e-9);
        QCOMPARE(tests.pp_c.lags, bartlett_lags(n - 1));
        QCOMPARE(tests.pp_ct.critical_1, mackinnon_critical_value(1, n - 1, tests.pp_ct.terms));
    }

    // The automatic order: every candidate's criterion on the common sample t = k_max + 2 .. n,
    // the smallest chosen, then the chosen order's own fit.
    void automatic_lag_order_compares_on_one_sample_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("n");
        QTest::newRow("ar2 in the differences") << "ar2" << 300;
        QTest::newRow("walk") << "walk" << 120;
        QTest::newRow("short: k_max cut") << "ar1" << 14;
    }

    void automatic_lag_order_compares_on_one_sample()
    {
        QFETCH(QString, kind);
        QFETCH(int, n);
        const Series y = make_series(kind, static_cast<std::size_t>(n), 3);
        const UnitRootTests tests = run_unit_root_tests(y.data(), y.size(), -1);
        for (const DickeyFullerTest* adf : {&tests.adf_c, &tests.adf_ct}) {
            const bool trend = adf->terms == UnitRootCase::constant_trend;
            const int det = trend ? 2 : 1;
            // The second limit keeps at least two degrees of freedom: n - k - 1 rows less det + 1
            // + k parameters is at least 2 when k <= (n - det - 4) / 2. For n = 14 the fourth-root
            // rule gives 7 but this limit gives 4, with and without the trend.
            const int most = std::min(adf_most_lags(n), (n - det - 4) / 2);
            QVERIFY(adf->automatic);
            QCOMPARE(adf->most_lags, most);
            int best = -1;
            long double best_value = 0;
            for (int k = 0; k <= most; ++k) {
                // All candidates start at most + 2, whatever their own k, so their criteria rest
                // on the same n - most - 1 rows. Letting short orders use more rows would make the
                // values incomparable.
                const DirectFit f = direct_adf(y, trend, static_cast<std::size_t>(k),
                                               static_cast<std::size_t>(most) + 2);
                const long double t = n - most - 1;
                const long double aic =
                    t * (std::log(2 * 3.14159265358979323846L) + std::log(f.rss / t) + 1) +
                    2.0L * (det + 1 + k);
                // The comparison is strict, so on a tie the smaller order stays.
                if (best < 0 || aic < best_value) {
                    best = k;
                    best_value = aic;
                }
            }
            QCOMPARE(adf->lags, best);
            // The chosen order is fitted again from its own first usable row. The statistic
            // reported is this one, in general different from that of the comparison: with n = 300
            // and most = 15 the comparison has 284 rows, but a fit with 2 lags has 297.
            const DirectFit own = direct_adf(y, trend, static_cast<std::size_t>(best),
                                             static_cast<std::size_t>(best) + 2);
            QVERIFY(relative_error(own.t_last, adf->statistic) < 1e-9);
        }
        if (kind == "ar2")
            QVERIFY(tests.adf_c.lags >= 2); // the AR(2) in the differences needs two lags
    }

    // Long series against the engine's orthogonal least squares, a second method on data where
    // the cross products are largest: a walk with drift, a steep line with little noise (the
    // natural numbers and a uniform draw), whose level and trend are nearly one column, and a
    // parabola with little noise, whose differences and trend are.
    void long_series_agrees_with_orthogonal_least_squares_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("walk with drift") << "drift";
        QTest::newRow("steep line") << "line";
        QTest::newRow("steep parabola") << "parabola";
    }

    void long_series_agrees_with_orthogonal_least_squares()
    {
        QFETCH(QString, kind);
        Series y = make_series("drift", 200000, 9);
        // For the other two kinds the walk is overwritten completely: s runs from 1 to 200000 and
        // the parabola reaches about 4e10, with noise below 1 on top.
        if (kind != "drift") {
            std::mt19937_64 gen(4);
            std::uniform_real_distribution<double> u(0, 1);
            for (std::size_t t = 0; t < y.size(); ++t) {
                const double s = static_cast<double>(t + 1);
                y[t] = (kind == "line" ? s : s * s) + u(gen);
            }
        }
        const std::size_t k = 4;
        const UnitRootTests tests = run_unit_root_tests(y.data(), y.size(), static_cast<int>(k));
        const std::size_t rows = y.size() - k - 1;
        std::vector<double> dependent(rows), level(rows), trend(rows);
        std::vector<std::vector<double>> lags(k, std::vector<double>(rows));
        for (std::size_t i = 0; i < rows; ++i) {
            // The first row has t = 5, so that its longest lag, y[t - 4] - y[t - 5], begins at
            // y[0]. The trend is the 1-based time t + 1.
            const std::size_t t = i + k + 1; // 0-based index of y_t
            dependent[i] = y[t] - y[t - 1];
            level[i] = y[t - 1];
            trend[i] = static_cast<double>(t + 1);
            for (std::size_t j = 1; j <= k; ++j)
                lags[j - 1][i] = y[t - j] - y[t - j - 1];
        }
        // The order of the columns matches the regression with constant and trend, the level again
        // last so that its coefficient is at p - 1. The columns refer to the vectors through
        // pointers, so the vectors must neither be resized nor go away before the fit is done.
        std::vector<DesignColumn> columns{{DesignColumn::Kind::ones, nullptr},
                                          {DesignColumn::Kind::values, trend.data()}};
        for (const auto& lag : lags)
            columns.push_back({DesignColumn::Kind::values, lag.data()});
        columns.push_back({DesignColumn::Kind::values, level.data()});
        const LeastSquaresFit fit =
            fit_least_squares({DesignColumn::Kind::values, dependent.data()}, columns, rows);
        // Level and trend are nearly dependent here, so the fit has to keep all its columns; if
        // one were dropped, the comparison below would mean nothing.
        QVERIFY(fit.full_rank);
        const std::size_t p = columns.size();
        const double s2 = static_cast<double>(fit.residual_sum_of_squares) / (rows - p);
        // inverse_products is a p by p matrix stored flat, and its last element is the diagonal
        // entry of the level.
        const double tau =
            fit.coefficients[p - 1] / std::sqrt(s2 * fit.inverse_products[p * p - 1]);
        QVERIFY2(relative_error(tau, tests.adf_ct.statistic) < 1e-9,
                 qPrintable(QString("%1 vs %2").arg(tau).arg(tests.adf_ct.statistic)));
    }

    // The shortest series each test takes (its parameters + 2 observations), a constant series
    // and an exact fit: no statistic, and no number where there is none.
    void short_and_degenerate_series_data()
    {
        QTest::addColumn<Series>("y");
        QTest::addColumn<QString>("too_short"); // tests too short: a c k t p q (ADF c, ct,
                                                // KPSS level, trend, PP c, ct)
        QTest::addColumn<QString>("undefined"); // of the others, those not defined
        // The level KPSS has one parameter and so needs 3 values, the trend one 4. ADF and
        // Phillips-Perron with a constant have two parameters, need 4 rows and so 5 values; with a
        // trend they need 6. The rows below step through these limits one value at a time.
        QTest::newRow("3 values") << Series{1, 3, 2} << "actpq"
                                  << "";
        QTest::newRow("4 values") << Series{1, 3, 2, 5} << "acpq"
                                  << "";
        QTest::newRow("5 values") << Series{1, 3, 2, 5, 4} << "cq"
                                  << "";
        QTest::newRow("6 values") << Series{1, 3, 2, 5, 4, 7} << ""
                                  << "";
        QTest::newRow("2 values") << Series{1, 3} << "acktpq"
                                  << "";
        QTest::newRow("constant") << Series(30, 4.5) << ""
                                  << "acktpq";
        // 0.1 has no exact binary form, so the computed mean may differ from the values in the
        // last digits. Residuals made of such rounding must still count as zero.
        QTest::newRow("constant, not binary") << Series(3000, 0.1) << ""
                                              << "acktpq";
        // Residuals of a line on 1 and t are zero up to rounding: no trend statistic.
        QTest::newRow("a line") << Series{0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3.0} << ""
                                << "actpq";
    }

    void short_and_degenerate_series()
    {
        QFETCH(Series, y);
        QFETCH(QString, too_short);
        QFETCH(QString, undefined);
        const UnitRootTests tests = run_unit_root_tests(y.data(), y.size(), -1);
        // The six tests have results of different types; this table brings their common fields
        // together under the letters that the data rows use.
        const struct {
            char letter;
            bool too_short;
            bool defined;
            double statistic;
        } rows[] = {
            {'a', tests.adf_c.too_short, tests.adf_c.defined, tests.adf_c.statistic},
            {'c', tests.adf_ct.too_short, tests.adf_ct.defined, tests.adf_ct.statistic},
            {'k', tests.kpss_level.too_short, tests.kpss_level.defined, tests.kpss_level.statistic},
            {'t', tests.kpss_trend.too_short, tests.kpss_trend.defined, tests.kpss_trend.statistic},
            {'p', tests.pp_c.too_short, tests.pp_c.defined, tests.pp_c.statistic},
            {'q', tests.pp_ct.too_short, tests.pp_ct.defined, tests.pp_ct.statistic}};
        for (const auto& row : rows) {
            const bool short_expected = too_short.contains(QChar(row.letter));
            const bool undefined_expected = undefined.contains(QChar(row.letter));
            QVERIFY2(row.too_short == short_expected, qPrintable(QString(QChar(row.letter))));
            // Too short and undefined are distinct states: a test is defined exactly when neither
            // applies, and the next check wants a finite statistic in that case and in no other.
            QVERIFY2(row.defined == (!short_expected && !undefined_expected),
                     qPrintable(QString(QChar(row.letter))));
            QCOMPARE(std::isfinite(row.statistic), row.defined);
        }
        const ResultDescription d = describe_unit_root_tests(tests, {});
        // As with the correlogram, the search covers all of the text, so the report's wording
        // itself must avoid "nan" and "inf".
        QVERIFY(d.report.find("nan") == std::string::npos);
        QVERIFY(d.report.find("inf") == std::string::npos);
        if (!too_short.isEmpty())
            QVERIFY(d.report.find("troppo corta") != std::string::npos);
        if (!undefined.isEmpty())
            QVERIFY(d.report.find("non definito") != std::string::npos);
    }

    void unit_root_keys_and_verdicts()
    {
        // Both series come from the same seed and hence the same shocks; they differ in how the
        // shocks are accumulated.
        const Series walk = make_series("walk", 200, 21);
        const Series stationary = make_series("ar1", 200, 21);
        const ResultDescription w =
            describe_unit_root_tests(run_unit_root_tests(walk.data(), walk.size(), -1), "W.DAT");
        const UnitRootTests st = run_unit_root_tests(stationary.data(), stationary.size(), -1);
        const ResultDescription s = describe_unit_root_tests(st, "S.DAT");
        QStringList keys;
        for (const ResultKey& k : w.keys)
            keys << QString::fromStdString(k.key);
        // Names and order are both fixed here, so a new key anywhere but at the end also moves the
        // positions checked below. The two KPSS statistics share one lag key, and so do the two
        // Phillips-Perron ones.
        QCOMPARE(keys, (QStringList{"observations",
                                    "adf_c_lags",
                                    "adf_c_statistic",
                                    "adf_c_p_value",
                                    "adf_c_critical_1",
                                    "adf_c_critical_5",
                                    "adf_c_critical_10",
                                    "adf_ct_lags",
                                    "adf_ct_statistic",
                                    "adf_ct_p_value",
                                    "adf_ct_critical_1",
                                    "adf_ct_critical_5",
                                    "adf_ct_critical_10",
                                    "kpss_lags",
                                    "kpss_level_statistic",
                                    "kpss_level_p_value",
                                    "kpss_trend_statistic",
                                    "kpss_trend_p_value",
                                    "pp_lags",
                                    "pp_c_statistic",
                                    "pp_c_p_value",
                                    "pp_ct_statistic",
                                    "pp_ct_p_value"}));
        // Positions in the list above: 2 is adf_c_statistic, 14 is kpss_level_statistic and 22,
        // the last, is pp_ct_p_value.
        QCOMPARE(s.keys[2].value, st.adf_c.statistic);
        QCOMPARE(s.keys[14].value, st.kpss_level.statistic);
        QCOMPARE(s.keys[22].value, st.pp_ct.p_value);
        QCOMPARE(w.word, std::string("unit_root"));
        QCOMPARE(w.report_name, std::string("QLradici.txt"));
        // An AR(1) with coefficient 0.5 over 200 values rejects the unit root; a walk does not.
        QVERIFY(st.adf_c.statistic < st.adf_c.critical_5);
        // The "al 5%: " in front matters: without it the phrase would also be found inside the
        // opposite verdict, "non si rifiuta la radice unitaria".
        QVERIFY(s.report.find("al 5%: si rifiuta la radice unitaria") != std::string::npos);
        QVERIFY(w.report.find("al 5%: non si rifiuta la radice unitaria") != std::string::npos);
        // For KPSS the null hypothesis is stationarity, so the walk is expected to be rejected
        // here although the unit root test above does not reject.
        QVERIFY(w.report.find("al 5%: si rifiuta la stazionarieta'") != std::string::npos);
    }
};

// Defines a main that runs the slots without creating an application object. The .moc file is
// included after it because the Q_OBJECT class is declared in a .cpp file, so its generated code
// has to be compiled here, where the class is visible.
QTEST_APPLESS_MAIN(TestTimeSeries)
#include "test_timeseries.moc"
