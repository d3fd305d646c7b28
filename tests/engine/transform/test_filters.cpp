// Tests of the filters: centred moving averages, the Hodrick-Prescott trend against the exact
// rational solution, and the classical and STL decompositions against their definitions
// computed here directly.
#include "files/series_file.h"
#include "transform/decomposition.h"
#include "transform/hp_filter.h"
#include "transform/moving_average.h"
#include "transform/stl.h"

#include <QtTest>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

using namespace quilmor;

namespace {

using Values = std::vector<double>;
using Rational = boost::multiprecision::cpp_rational;
using Wide = boost::multiprecision::cpp_bin_float_50;

// Marks a position with no value: fed in as a missing observation, and expected where a component
// is undefined. It never equals itself, so comparisons go through near(), std::isnan or memcmp.
const double qnan = std::numeric_limits<double>::quiet_NaN();

// The fixed seed repeats the series from run to run. The standard leaves the algorithm of
// std::normal_distribution open, so another library may draw other values; the tests therefore
// derive what they expect from y itself instead of from stored numbers.
Values random_walk(std::size_t n, unsigned seed, double start = 100)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> step(0.1, 1.0);
    Values y(n);
    double level = start;
    for (double& v : y) {
        level += step(random);
        v = level;
    }
    return y;
}

// A seasonal series: a slow trend, a pattern of period p and noise.
Values seasonal_series(std::size_t n, std::size_t p, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, 0.3);
    Values y(n);
    for (std::size_t t = 0; t < n; ++t)
        y[t] = 10 + 0.05 * static_cast<double>(t) +
               3 * std::sin(2 * M_PI * static_cast<double>(t % p) / static_cast<double>(p)) +
               noise(random);
    return y;
}

// Values that are not finite are passed over, so a nan or infinity cannot turn a tolerance scaled
// by this into one that accepts everything or nothing. An empty series gives 0.
double largest_magnitude(const Values& v)
{
    double m = 0;
    for (double x : v)
        if (std::isfinite(x))
            m = std::max(m, std::fabs(x));
    return m;
}

// Both nan, or within `tolerance` of each other.
bool near(double a, double b, double tolerance)
{
    // Without this branch a pair of nans would fail, since a comparison with nan is false. Two
    // equal infinities do not count as near: their difference is nan.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= tolerance;
}

// QCOMPARE and QFAIL return from this helper alone; the failure is recorded, but the calling test
// goes on with its next statement.
void verify_near(const Values& actual, const Values& expected, double tolerance, const char* what)
{
    // The sizes are compared first because the loop indexes `expected` by the length of `actual`.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (!near(actual[i], expected[i], tolerance))
            QFAIL(qPrintable(QString("%1[%2] = %3, expected %4")
                                 .arg(what)
                                 .arg(i)
                                 .arg(actual[i], 0, 'g', 17)
                                 .arg(expected[i], 0, 'g', 17)));
}

// The centred moving average by its definition, each window summed on its own in long double.
Values direct_centred_average(const Values& y, std::size_t w)
{
    // An even width has no middle value, so its window spans w + 1 values with the two end ones
    // halved; the weights still add up to w. Width 2 over 1, 2, 4 gives (0.5 + 2 + 2) / 2 = 2.25.
    const std::size_t h = w / 2;
    Values out;
    // Starting at h keeps the unsigned c - h from wrapping, and c + h < size stops at the last
    // full window. A series too short for one window gives an empty result.
    for (std::size_t c = h; c + h < y.size(); ++c) {
        long double sum = 0;
        if (w % 2 == 1) {
            for (std::size_t j = c - h; j <= c + h; ++j)
                sum += y[j];
        } else {
            sum = 0.5L * y[c - h] + 0.5L * y[c + h];
            for (std::size_t j = c - h + 1; j < c + h; ++j)
                sum += y[j];
        }
        out.push_back(static_cast<double>(sum / static_cast<long double>(w)));
    }
    return out;
}

// The output must be sized before the call, since centred_moving_average writes through a bare
// pointer. out[i] belongs to the window centred on y[i + w / 2].
Values centred_average(const Values& y, std::size_t w)
{
    Values out(centred_average_count(y.size(), w));
    centred_moving_average(y.data(), y.size(), w, out.data());
    return out;
}

// The exact Hodrick-Prescott trend: (I + lambda D'D) tau = y by Gaussian elimination on the
// whole matrix in rationals (y and lambda are doubles, hence exact rationals).
std::vector<Rational> exact_hp_trend(const Values& y, const Rational& lambda)
{
    const std::size_t n = y.size();
    // One row per equation, with the right-hand side kept as column n, so that a row operation
    // carries y along with the matrix.
    std::vector<std::vector<Rational>> a(n, std::vector<Rational>(n + 1));
    for (std::size_t i = 0; i < n; ++i) {
        a[i][i] = 1;
        a[i][n] = Rational(y[i]);
    }
    // One row of D, the second difference. Each row adds lambda times its outer product with
    // itself, so the overlaps build the diagonal: 1 + lambda in the first row, 1 + 5 lambda in the
    // second and 1 + 6 lambda (1 + 4 + 1) in rows that three differences touch.
    const int coefficient[3] = {1, -2, 1};
    // Written as row + 2 < n because n - 2 would wrap for n below 2. With fewer than three values
    // nothing is added, the matrix stays the identity and the trend is y.
    for (std::size_t row = 0; row + 2 < n; ++row)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                a[row + j][row + k] += lambda * coefficient[j] * coefficient[k];
    for (std::size_t c = 0; c < n; ++c) {
        // Exact arithmetic needs a pivot that is not zero, not a large one. The search has no
        // bound of its own: it ends because I + lambda D'D is positive definite for lambda >= 0,
        // so a nonzero entry exists in the column.
        std::size_t pivot = c;
        while (a[pivot][c] == 0)
            ++pivot;
        std::swap(a[pivot], a[c]);
        for (std::size_t r = c + 1; r < n; ++r) {
            // The matrix has two diagonals on either side of the main one, so most rows below the
            // pivot already hold 0 here; skipping them saves costly rational arithmetic.
            if (a[r][c] == 0)
                continue;
            const Rational f = a[r][c] / a[c][c];
            for (std::size_t k = c; k <= n; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    std::vector<Rational> x(n);
    // Back substitution from the last row up. The test reads r before decrementing it, so the body
    // sees n - 1 down to 0 without the unsigned index going below zero.
    for (std::size_t r = n; r-- > 0;) {
        Rational s = a[r][n];
        for (std::size_t k = r + 1; k < n; ++k)
            s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return x;
}

// The same system for a long series, by banded Gaussian elimination on every row in 50-digit
// binary floating point (the matrix's condition number stays below 1 + 16 lambda, so the
// solution keeps over 35 digits for the lambdas tested).
std::vector<Wide> wide_hp_trend(const Values& y, double lambda)
{
    const std::size_t n = y.size();
    // Column k of row r is stored at band[r][2 + k - r], which puts the diagonal at index 2. Slots
    // that would fall outside the matrix stay zero and are not used by the solve.
    std::vector<std::array<Wide, 5>> band(n); // columns r - 2 … r + 2
    std::vector<Wide> rhs(n);
    for (std::size_t r = 0; r < n; ++r) {
        band[r][2] = 1;
        rhs[r] = y[r];
    }
    const int coefficient[3] = {1, -2, 1};
    // Entry (row + j, row + k) lies k - j columns from the diagonal, hence index 2 + k - j: j = 0,
    // k = 2 goes to slot 4 and j = 2, k = 0 to slot 0.
    for (std::size_t row = 0; row + 2 < n; ++row)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                band[row + j][2 + k - j] += Wide(lambda) * coefficient[j] * coefficient[k];
    // No row exchanges: the matrix is symmetric positive definite for lambda >= 0, so the diagonal
    // stays positive, and an exchange would break the band layout. Column c has entries in just
    // the next two rows, and eliminating them creates none outside the band.
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t r = c + 1; r < std::min(n, c + 3); ++r) {
            // The order 2 + c - r matters with unsigned indices: r is at most c + 2, so the sum
            // taken first keeps the result at 0 or above, whereas c - r alone would wrap.
            const Wide f = band[r][2 + c - r] / band[c][2];
            for (std::size_t k = c; k < std::min(n, c + 3); ++k)
                band[r][2 + k - r] -= f * band[c][2 + k - c];
            rhs[r] -= f * rhs[c];
        }
    std::vector<Wide> x(n);
    for (std::size_t r = n; r-- > 0;) {
        Wide s = rhs[r];
        // Row r reaches at most two columns to the right of its diagonal, so two known values of x
        // are enough.
        for (std::size_t k = r + 1; k < std::min(n, r + 3); ++k)
            s -= band[r][2 + k - r] * x[k];
        x[r] = s / band[r][2];
    }
    return x;
}

// hp_trend fills a buffer as long as the series, which has to be allocated here first.
Values hp(const Values& y, double lambda)
{
    Values trend(y.size());
    hp_trend(y.data(), y.size(), lambda, trend.data());
    return trend;
}

// Each trend value within 1e-13 relative of the exact one, each cycle value within 1e-13 of the
// series' largest magnitude.
template <typename Exact>
void verify_hp(const Values& y, const Values& trend, const std::vector<Exact>& exact)
{
    // The cycle can pass through zero, where a relative error means nothing, so its error is
    // measured against the size of the series instead.
    const double scale = largest_magnitude(y);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const Exact t = exact[i];
        // The comparison is made in the exact type, where the double converts without loss, so the
        // check adds no double rounding of its own. It divides by the exact trend, which must not
        // be 0 at any position of a series tested this way.
        const double relative = static_cast<double>(abs((Exact(trend[i]) - t) / t));
        // y[i] - trend[i] is subtracted in double on purpose of the measure: the rounding of that
        // subtraction counts as part of the cycle's error, while the other side is subtracted in
        // the exact type.
        const double cycle_error =
            static_cast<double>(abs(Exact(y[i] - trend[i]) - (Exact(y[i]) - t)));
        // Written as a negated <= so that a nan error fails the test; a plain > would be false for
        // nan and let it pass.
        if (!(relative <= 1e-13) || !(cycle_error <= 1e-13 * scale))
            QFAIL(qPrintable(QString("value %1: trend off by %2 relative, cycle by %3")
                                 .arg(i)
                                 .arg(relative)
                                 .arg(cycle_error)));
    }
}

// STL as the paper defines it, written out directly: every local fit finds its neighbours by
// sorting the distances, takes its weights from the robustness weights given (0 or 1) and solves
// its normal equations; moving averages are summed window by window.
struct ReferenceStl {
    // Windows, degrees, jumps and the number of iterations. The tests hand the same parameters to
    // stl_decompose, so a difference comes from the decomposition and not from the choice of
    // windows.
    StlParameters p;

    // The weighted local fit at x over the positions 0 … n - 1. x may lie outside them: run() asks
    // for -1 and n to extend a subseries by one value at each end. At a whole x inside the range q
    // must exceed 1, as the nearest distance is then 0 and is divided by.
    static double fit(const std::vector<long double>& values, const std::vector<int>& weights,
                      std::size_t q, int degree, long double x)
    {
        const std::size_t n = values.size();
        std::vector<long double> distances(n);
        for (std::size_t i = 0; i < n; ++i)
            distances[i] = std::fabs(static_cast<long double>(i) - x);
        // Sorted in a copy, because the weights below need each distance at the index of its own
        // value.
        std::vector<long double> sorted = distances;
        std::sort(sorted.begin(), sorted.end());
        // The bandwidth is the q-th smallest distance, stretched by q / n when the window is
        // longer than the series. Five values at x = 0 have distances 0 … 4: q = 3 gives 2, and q
        // = 7 gives 4 * 7 / 5 = 5.6. Points of weight 0 count here too, so a gap does not widen
        // the window.
        const long double lambda =
            q <= n ? sorted[q - 1]
                   : sorted[n - 1] * static_cast<long double>(q) / static_cast<long double>(n);
        long double s0 = 0, s1 = 0, s2 = 0, t0 = 0, t1 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const long double u = distances[i] / lambda;
            // A point at the bandwidth itself gets no weight. With bandwidth 2, the distances 0, 1
            // and 2 weigh 1, (1 - 0.125)^3 = 0.6699 and 0.
            if (weights[i] == 0 || u >= 1)
                continue;
            const long double w = std::pow(1 - u * u * u, 3);
            const long double xi = static_cast<long double>(i);
            s0 += w;
            s1 += w * xi;
            s2 += w * xi * xi;
            t0 += w * values[i];
            t1 += w * xi * values[i];
        }
        // With no weighted point in reach there is nothing to fit, and the quotients below would
        // be 0 / 0.
        if (s0 == 0)
            return qnan;
        if (degree == 0)
            return static_cast<double>(t0 / s0);
        // The line a + b i through the weighted points, by Cramer's rule.
        const long double det = s0 * s2 - s1 * s1;
        // The determinant vanishes when the weight sits on a single position, where no slope is
        // defined; the weighted mean is returned instead. The test is <= and not < because a lone
        // point at position 0 makes both sides exactly 0.
        if (det <= 1e-10L * s0 * s2)
            return static_cast<double>(t0 / s0);
        const long double a = (t0 * s2 - t1 * s1) / det;
        const long double b = (s0 * t1 - s1 * t0) / det;
        // The sums run in long double, but the return type rounds each fitted value to double.
        return static_cast<double>(a + b * x);
    }

    // Fits every `jump`-th position and joins the fits by straight lines. `values` must hold at
    // least one value, since the last position is always among those fitted.
    static std::vector<long double> smooth(const std::vector<long double>& values,
                                           const std::vector<int>& weights, std::size_t q,
                                           int degree, std::size_t jump)
    {
        const std::size_t n = values.size();
        std::vector<long double> out(n);
        std::vector<std::size_t> at;
        for (std::size_t x = 0; x < n; x += jump)
            at.push_back(x);
        // The last position is fitted even when the jump misses it, so that interpolation has a
        // right end: 10 values with jump 4 are fitted at 0, 4, 8 and 9, while 9 values need just
        // 0, 4 and 8.
        if (at.back() != n - 1)
            at.push_back(n - 1);
        for (std::size_t x : at)
            out[x] = fit(values, weights, q, degree, static_cast<long double>(x));
        // Fills the positions strictly between two fitted ones; with jump 1 there are none.
        // Between fits at 4 and 8, position 5 takes a quarter of the way from the first to the
        // second.
        for (std::size_t k = 0; k + 1 < at.size(); ++k)
            for (std::size_t i = at[k] + 1; i < at[k + 1]; ++i) {
                const long double f = static_cast<long double>(i - at[k]) /
                                      static_cast<long double>(at[k + 1] - at[k]);
                out[i] = out[at[k]] + (out[at[k + 1]] - out[at[k]]) * f;
            }
        return out;
    }

    // Keeps full windows alone, so the result is w - 1 values shorter than the input, and out[i]
    // averages v[i] … v[i + w - 1].
    static std::vector<long double> average(const std::vector<long double>& v, std::size_t w)
    {
        std::vector<long double> out;
        for (std::size_t i = 0; i + w <= v.size(); ++i) {
            long double s = 0;
            for (std::size_t j = i; j < i + w; ++j)
                s += v[j];
            out.push_back(s / static_cast<long double>(w));
        }
        return out;
    }

    // `weights[t]` 0 leaves y[t] out of every fit (its value is not read).
    void run(const Values& y, const std::vector<int>& weights, Values& trend, Values& seasonal,
             Values& remainder) const
    {
        // The outputs are sized here, so a caller may pass empty vectors. The weights stay as
        // given from one iteration to the next; none are recomputed from the remainder.
        const std::size_t n = y.size(), period = p.period;
        // The trend starts at zero, so the first iteration smooths the subseries of y itself;
        // later ones smooth y less the trend of the iteration before.
        std::vector<long double> t(n, 0), s(n, 0);
        for (int iteration = 0; iteration < p.inner_iterations; ++iteration) {
            // One extra period at each end makes up for the values the three moving averages below
            // lose.
            std::vector<long double> cycle(n + 2 * period);
            for (std::size_t j = 0; j < period; ++j) {
                std::vector<long double> sub;
                std::vector<int> w;
                for (std::size_t k = j; k < n; k += period) {
                    // A left-out value still takes its place, as 0 with weight 0, because the fits
                    // measure distance by position in the subseries; dropping it would shift all
                    // later values.
                    sub.push_back(weights[k] ? y[k] - t[k] : 0);
                    w.push_back(weights[k]);
                }
                const std::vector<long double> fits =
                    smooth(sub, w, p.seasonal_window, p.seasonal_degree, p.seasonal_jump);
                const auto m = static_cast<long double>(sub.size());
                // The subseries is fitted one step before its start and one step after its end,
                // and its own fits go in between, each a period apart. For n = 10 and period 4 the
                // subseries hold 3, 3, 2 and 2 values; with two more each they fill the 18 places
                // of `cycle` exactly once.
                cycle[j] = fit(sub, w, p.seasonal_window, p.seasonal_degree, -1);
                for (std::size_t k = 0; k < sub.size(); ++k)
                    cycle[j + (k + 1) * period] = fits[k];
                cycle[j + (sub.size() + 1) * period] =
                    fit(sub, w, p.seasonal_window, p.seasonal_degree, m);
            }
            // The lengths shrink from n + 2p to n + p + 1, then n + 2, then n: with n = 10 and p =
            // 4, 18, 15, 12, 10. Each average is centred, so low[k] lies over cycle[k + period].
            const std::vector<long double> low =
                average(average(average(cycle, period), period), 3);
            // `cycle` holds fitted values at the missing times as well, so here every position
            // counts, whatever `weights` says.
            const std::vector<int> all(n, 1);
            const std::vector<long double> l =
                smooth(low, all, p.low_pass_window, p.low_pass_degree, p.low_pass_jump);
            std::vector<long double> deseasonal(n);
            for (std::size_t k = 0; k < n; ++k) {
                // The offset skips the period added in front. Taking away the smoothed low-pass
                // part keeps slow movement out of the seasonal component and leaves it to the
                // trend.
                s[k] = cycle[k + period] - l[k];
                deseasonal[k] = weights[k] ? y[k] - s[k] : 0;
            }
            // Replaces the trend that the next iteration subtracts. The missing times carry weight
            // 0 here as well, so their trend comes from their neighbours.
            t = smooth(deseasonal, weights, p.trend_window, p.trend_degree, p.trend_jump);
        }
        // Each phase is replaced by its mean after the iterations have ended. The trend is not
        // fitted again, so the remainder below absorbs what this averaging changes.
        if (p.periodic)
            for (std::size_t j = 0; j < period; ++j) {
                long double sum = 0;
                std::size_t count = 0;
                // The comma steps the count along with k, because phases differ in length by one
                // when n is not a multiple of the period.
                for (std::size_t k = j; k < n; k += period, ++count)
                    sum += s[k];
                for (std::size_t k = j; k < n; k += period)
                    s[k] = sum / static_cast<long double>(count);
            }
        trend.assign(t.begin(), t.end());
        seasonal.assign(s.begin(), s.end());
        remainder.resize(n);
        // The remainder is formed from the long double components and rounded once, rather than
        // from the rounded trend and seasonal values.
        for (std::size_t k = 0; k < n; ++k)
            remainder[k] = weights[k] ? static_cast<double>(y[k] - s[k] - t[k]) : qnan;
    }
};

// The three parts of one decomposition, index for index with the series. stl() sizes them before
// the call, while ReferenceStl::run() sizes them itself.
struct Components {
    Values trend, seasonal, remainder;
};

Components stl(const Values& y, const StlParameters& p)
{
    // stl_decompose gets bare pointers in the order trend, seasonal, remainder; each must have
    // room for the whole series.
    Components c{Values(y.size()), Values(y.size()), Values(y.size())};
    stl_decompose(y.data(), y.size(), p, c.trend.data(), c.seasonal.data(), c.remainder.data());
    return c;
}

} // namespace

// Qt Test carries the columns of addColumn and QFETCH as meta types. The macro specialises a Qt
// template, so these lines have to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::optional<std::size_t>)
Q_DECLARE_METATYPE(DecompositionRefusal)

class TestFilters : public QObject {
    Q_OBJECT

  private slots:
    // Small series worked out by hand, then long ones against the windows summed one by one
    // (the running sums are summed afresh every few thousand steps; 20 000 values cross that).
    void centred_moving_average_data()
    {
        // Qt calls a slot named like the test plus _data first and then runs the test once per
        // row. A column's name and type must match the QFETCH in the test exactly, or the run
        // stops there.
        QTest::addColumn<Values>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<Values>("expected"); // empty: the direct sums
        QTest::newRow("odd 3") << Values{1, 2, 4, 8, 16} << 3
                               << Values{7.0 / 3, 14.0 / 3, 28.0 / 3};
        QTest::newRow("even 2") << Values{1, 2, 4, 8, 16} << 2 << Values{2.25, 4.5, 9};
        // The one full window takes five values: (0.5 + 2 + 4 + 8 + 8) / 4 = 22.5 / 4 = 5.625.
        QTest::newRow("even 4") << Values{1, 2, 4, 8, 16} << 4 << Values{5.625};
        QTest::newRow("width 1") << Values{3, -1, 2} << 1 << Values{3, -1, 2};
        QTest::newRow("whole series") << Values{1, 2, 3, 4, 5} << 5 << Values{3};
        QTest::newRow("long odd 365") << random_walk(20000, 1) << 365 << Values{};
        QTest::newRow("long even 12") << random_walk(20000, 2, 1e6) << 12 << Values{};
    }
    void centred_moving_average()
    {
        QFETCH(Values, y);
        QFETCH(int, width);
        QFETCH(Values, expected);
        const auto w = static_cast<std::size_t>(width);
        if (expected.empty())
            expected = direct_centred_average(y, w);
        // Half a window is lost at each end, rounded down: width 3 loses 2 values, width 4 loses 4
        // and width 1 none.
        QCOMPARE(centred_average_count(y.size(), w), y.size() - 2 * (w / 2));
        // The tolerance is just under two machine epsilons (2.2e-16 each) of the largest value, so
        // a running sum that let its rounding errors pile up over the long rows would fail.
        verify_near(centred_average(y, w), expected, 4e-16 * largest_magnitude(y), "average");
    }

    // Moving means shared among threads give the values of one pass, bit for bit.
    void moving_means_on_threads()
    {
        Values y = random_walk(100003, 18);
        // The nan sits in the middle of the series, so the passes also have to agree on the
        // windows around it.
        y[50000] = qnan;
        for (std::size_t width : {std::size_t(1), std::size_t(12), std::size_t(4097)}) {
            const std::size_t count = y.size() - width + 1;
            Values one(count), four(count);
            moving_means(y.data(), y.size(), width, one.data(), 1);
            moving_means(y.data(), y.size(), width, four.data(), 4);
            // Compared as bytes because == is false for nan, even between identical results.
            QCOMPARE(std::memcmp(one.data(), four.data(), count * sizeof(double)), 0);
        }
    }

    // A value that is not finite spoils the windows that hold it and no other: the running sum
    // recovers after it.
    void moving_average_not_finite_values()
    {
        Values y = random_walk(200, 3);
        y[50] = qnan;
        y[120] = std::numeric_limits<double>::infinity();
        const Values got = centred_average(y, 7);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // got[i] averages y[i] … y[i + 6]. The value at 50 is therefore held by the windows
            // centred on 47 … 53, and the one at 120 by those centred on 117 … 123.
            const std::size_t c = i + 3; // the window's centre
            if (c >= 47 && c <= 53)
                QVERIFY2(std::isnan(got[i]), qPrintable(QString::number(i)));
            else if (c >= 117 && c <= 123)
                QVERIFY2(std::isinf(got[i]) && got[i] > 0, qPrintable(QString::number(i)));
        }
        // The zeros make the direct sums finite everywhere. Averages that include one of them are
        // not comparable, and the isfinite test below leaves those windows out.
        Values clean = y;
        clean[50] = 0;
        clean[120] = 0;
        const Values expected = direct_centred_average(clean, 7);
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::isfinite(got[i]))
                QVERIFY(near(got[i], expected[i], 1e-13));
    }

    // The command's answers: an empty one changes nothing; a width below 1 and a series without
    // a full window are refused.
    void take_moving_average_answers_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("count");
        // The outcomes travel as int columns, so TransformOutcome needs no meta type declaration.
        const int unchanged = int(TransformOutcome::unchanged);
        const int refused = int(TransformOutcome::refused);
        const int changed = int(TransformOutcome::changed);
        QTest::newRow("cancelled") << 10 << std::string() << unchanged << 0;
        QTest::newRow("zero") << 10 << std::string("0") << refused << 0;
        QTest::newRow("negative") << 10 << std::string("-3") << refused << 0;
        QTest::newRow("not a number") << 10 << std::string("abc") << refused << 0;
        QTest::newRow("odd, one window") << 9 << std::string("9") << changed << 1;
        // Width 8 needs four values on each side of the centre, nine in all: nine values give one
        // average, and the eight of the next row give 8 - 8 = 0 and a refusal.
        QTest::newRow("even, one window") << 9 << std::string("8") << changed << 1;
        QTest::newRow("even, no window") << 8 << std::string("8") << refused << 0;
        QTest::newRow("wider than the series") << 8 << std::string("20") << refused << 0;
        QTest::newRow("12 of 30") << 30 << std::string("12") << changed << 18;
    }
    void take_moving_average_answers()
    {
        QFETCH(int, n);
        QFETCH(std::string, answer);
        QFETCH(int, outcome);
        QFETCH(int, count);
        const Values y = random_walk(static_cast<std::size_t>(n), 4);
        const TransformResult r = take_moving_average(y, answer);
        QCOMPARE(int(r.outcome), outcome);
        // Unchanged and refused answers come back with no values, which the rows state as a count
        // of 0.
        QCOMPARE(r.values.size(), static_cast<std::size_t>(count));
        if (r.outcome == TransformOutcome::refused)
            QVERIFY(*refusal_message(r.refusal) != '\0');
    }

    // Twelve values (and shorter series, whose end rows overlap) against the exact rational
    // solution.
    void hp_trend_exact_data()
    {
        QTest::addColumn<Values>("y");
        QTest::addColumn<double>("lambda");
        const Values gdp = {4951.3, 5010.2, 5097.9, 5160.4, 5235.8, 5322.1,
                            5361.5, 5443.0, 5537.6, 5601.2, 5650.3, 5748.9};
        QTest::newRow("12 values, 1600") << gdp << 1600.0;
        QTest::newRow("12 values, 6.25") << gdp << 6.25;
        QTest::newRow("12 values, 129600") << gdp << 129600.0;
        QTest::newRow("12 values, 1e8") << gdp << 1e8;
        QTest::newRow("12 values, 0.1") << gdp << 0.1;
        // Three values have a single second difference, so D has one row and every matrix row is
        // an end row; the series of 4 to 6 values that follow add one difference each.
        QTest::newRow("3 values") << Values{1.5, 4, 2} << 1600.0;
        QTest::newRow("4 values") << Values{1.5, 4, 2, 7} << 1600.0;
        QTest::newRow("5 values") << Values{1.5, 4, 2, 7, 3.25} << 100.0;
        QTest::newRow("6 values") << Values{1.5, 4, 2, 7, 3.25, 9} << 100.0;
    }
    void hp_trend_exact()
    {
        QFETCH(Values, y);
        QFETCH(double, lambda);
        // Rational(lambda) takes the double as it is, so for 0.1 both sides solve with the same
        // nearest double and not with one tenth.
        verify_hp(y, hp(y, lambda), exact_hp_trend(y, Rational(lambda)));
    }

    // Series long enough for the rows of the factors to settle, against the same system solved
    // row by row in 50 digits.
    void hp_trend_long_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("lambda");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("2000, 1600") << 2000 << 1600.0 << 5u;
        QTest::newRow("3001, 129600") << 3001 << 129600.0 << 6u;
        QTest::newRow("4000, 1e7") << 4000 << 1e7 << 7u;
        QTest::newRow("1500, 14400") << 1500 << 14400.0 << 8u;
        QTest::newRow("3000, 1e10") << 3000 << 1e10 << 9u;
        QTest::newRow("3000, 1e12") << 3000 << 1e12 << 10u;
        QTest::newRow("3000, 1e14") << 3000 << 1e14 << 11u;
    }
    void hp_trend_long()
    {
        QFETCH(int, n);
        QFETCH(double, lambda);
        QFETCH(unsigned, seed);
        // verify_hp divides by the exact trend, so the walk must stay clear of 0. From 1000, with
        // a mean step of 0.1 and a spread of about 63 after 4000 steps, it does.
        const Values y = random_walk(static_cast<std::size_t>(n), seed, 1000);
        verify_hp(y, hp(y, lambda), wide_hp_trend(y, lambda));
    }

    // Long series, whose solves are shared among threads piece by piece, with an exact
    // solution known beforehand: for whole numbers tau and lambda, y = tau + lambda D'D tau is
    // exact in doubles, and tau is the trend of y.
    void hp_trend_known_solution_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("lambda");
        QTest::newRow("300000, 1600") << 300000 << 1600.0;
        QTest::newRow("400001, 129600") << 400001 << 129600.0;
        QTest::newRow("200000, 100") << 200000 << 100.0;
    }
    void hp_trend_known_solution()
    {
        QFETCH(int, n);
        QFETCH(double, lambda);
        std::mt19937_64 random(17);
        std::uniform_int_distribution<int> step(-100, 100);
        Values tau(static_cast<std::size_t>(n));
        // The level is a whole number far above 0, as the steps are at most 100. The second
        // differences are then at most 200 in size, and even times 4 * 129600 they add about 1e8,
        // far below the 2^53 up to which doubles hold whole numbers exactly.
        double level = 1e7;
        for (double& t : tau) {
            level += step(random);
            t = level;
        }
        Values y = tau;
        // Adds D' applied to the second differences, one row at a time. The difference is read
        // from tau, not from y, which already changes. For tau = 0, 1, 3 and lambda 100, s is 1
        // and y becomes 100, -199, 103.
        for (std::size_t i = 0; i + 2 < tau.size(); ++i) {
            const double s = tau[i] - 2 * tau[i + 1] + tau[i + 2];
            y[i] += lambda * s;
            y[i + 1] -= 2 * lambda * s;
            y[i + 2] += lambda * s;
        }
        const Values trend = hp(y, lambda);
        // As in verify_hp, the negated <= makes a nan in the trend fail.
        for (std::size_t i = 0; i < tau.size(); ++i)
            if (!(std::fabs(trend[i] - tau[i]) <= 1e-13 * tau[i]))
                QFAIL(qPrintable(QString("trend[%1] = %2, expected %3")
                                     .arg(i)
                                     .arg(trend[i], 0, 'g', 17)
                                     .arg(tau[i], 0, 'g', 17)));
    }

    // Lambda 0 keeps the series; a straight line is its own trend (its second differences
    // vanish) for every lambda.
    void hp_trend_fixed_points()
    {
        const Values y = random_walk(50, 9);
        // With lambda 0 the system is the identity, so the vectors must be equal with no
        // tolerance.
        QCOMPARE(hp(y, 0), y);
        // Multiples of 0.25 of this size are exact in a double, so the second differences of the
        // line are exactly 0 and whatever deviation appears comes from the solver.
        Values line(1000);
        for (std::size_t t = 0; t < line.size(); ++t)
            line[t] = 3.5 + 0.25 * static_cast<double>(t);
        verify_near(hp(line, 1e6), line, 1e-12 * largest_magnitude(line), "trend");
    }

    // The cycle is the series less the trend; the answers refused and the series too short.
    void take_hp_filter_answers()
    {
        const Values y = random_walk(40, 10);
        const TransformResult trend = take_hp_filter(y, "1600", HpPart::trend);
        const TransformResult cycle = take_hp_filter(y, "1600", HpPart::cycle);
        QCOMPARE(trend.outcome, TransformOutcome::changed);
        QCOMPARE(cycle.outcome, TransformOutcome::changed);
        for (std::size_t i = 0; i < y.size(); ++i)
            QCOMPARE(cycle.values[i], y[i] - trend.values[i]);
        QCOMPARE(take_hp_filter(y, "", HpPart::trend).outcome, TransformOutcome::unchanged);
        // A negative lambda, one beyond the largest double (about 1.8e308), a series too short to
        // have a second difference, and a series with a nan. Each must give its own refusal.
        const struct {
            Values y;
            const char* answer;
            Refusal refusal;
        } refusals[] = {
            {y, "-1", Refusal::lambda_not_valid},
            {y, "1e400", Refusal::lambda_not_valid},
            {Values{1, 2}, "1600", Refusal::series_too_short_for_filter},
            {Values{1, qnan, 3, 4}, "1600", Refusal::series_not_numeric},
        };
        for (const auto& row : refusals) {
            const TransformResult r = take_hp_filter(row.y, row.answer, HpPart::cycle);
            QCOMPARE(r.outcome, TransformOutcome::refused);
            QCOMPARE(r.refusal, row.refusal);
            QVERIFY(r.values.empty());
        }
    }

    // A linear trend plus a pattern summing to zero is taken apart exactly: the centred average
    // of one period keeps the line and removes the pattern.
    void classical_decomposition_by_hand_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<Values>("pattern");
        // Each pattern has to sum to zero. Otherwise its mean would move into the trend, and the
        // expected values below, which give the trend as the bare line, would be off by it.
        QTest::newRow("even period 4") << 4 << Values{1, -1, 2, -2};
        QTest::newRow("odd period 3") << 3 << Values{3, 0, -3};
        QTest::newRow("period 12") << 12 << Values{5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, 0};
    }
    void classical_decomposition_by_hand()
    {
        QFETCH(int, period);
        QFETCH(Values, pattern);
        const auto p = static_cast<std::size_t>(period);
        // Three periods and one value leave every phase at least two positions with a trend. For
        // period 4 there are 13 values, h is 2 and the trend exists at 2 … 10.
        const std::size_t n = 3 * p + 1, h = p / 2;
        Values y(n);
        for (std::size_t t = 0; t < n; ++t)
            y[t] = 2 + 0.5 * static_cast<double>(t) + pattern[t % p];
        Components c{Values(n), Values(n), Values(n)};
        classical_decomposition(y.data(), n, p, c.trend.data(), c.seasonal.data(),
                                c.remainder.data());
        for (std::size_t t = 0; t < n; ++t) {
            // No full window is centred here, so trend and remainder are nan; for 13 values and h
            // = 2 these are times 0, 1, 11 and 12. The seasonal component is still expected there,
            // since it repeats by phase.
            const bool end = t < h || t + h >= n;
            QVERIFY(near(c.trend[t], end ? qnan : 2 + 0.5 * static_cast<double>(t), 1e-13));
            QVERIFY(near(c.seasonal[t], pattern[t % p], 1e-13));
            QVERIFY(near(c.remainder[t], end ? qnan : 0, 1e-13));
        }
    }

    // Noisy series against the definition, computed here directly.
    void classical_decomposition_definition_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("period");
        QTest::newRow("48, 12") << 48 << 12;
        QTest::newRow("53, 7") << 53 << 7;
        QTest::newRow("10, 5") << 10 << 5;
        QTest::newRow("101, 2") << 101 << 2;
    }
    void classical_decomposition_definition()
    {
        QFETCH(int, n);
        QFETCH(int, period);
        const auto p = static_cast<std::size_t>(period);
        const Values y = seasonal_series(static_cast<std::size_t>(n), p, 11);
        const Values average = direct_centred_average(y, p);
        Values trend(y.size(), qnan);
        // The first average is centred on time p / 2, so the copy starts there and both ends keep
        // their nan.
        std::copy(average.begin(), average.end(), trend.begin() + static_cast<long>(p / 2));
        std::vector<long double> figure(p, 0);
        std::vector<int> counts(p, 0);
        for (std::size_t t = 0; t < y.size(); ++t)
            if (!std::isnan(trend[t])) {
                // Each phase collects y less the trend where a trend exists. With 10 values and
                // period 5 those are times 2 … 7, so phase 2 counts two values and the others one;
                // a phase without any would divide by 0 below.
                figure[t % p] += y[t] - trend[t];
                ++counts[t % p];
            }
        long double mean = 0;
        for (std::size_t j = 0; j < p; ++j) {
            figure[j] /= counts[j];
            // The mean of the phase figures is taken off each of them further down, so that the
            // seasonal component sums to zero over a period.
            mean += figure[j] / static_cast<long double>(p);
        }
        const Decomposition d = decompose_series(y, p, DecompositionMethod::classical, {});
        QCOMPARE(d.period, p);
        for (std::size_t t = 0; t < y.size(); ++t) {
            const double s = static_cast<double>(figure[t % p] - mean);
            QVERIFY(near(d.trend[t], trend[t], 1e-13));
            QVERIFY(near(d.seasonal[t], s, 1e-13));
            QVERIFY(near(d.remainder[t], y[t] - trend[t] - s, 1e-13));
        }
    }

    // The recommended parameters: windows and jumps from the period and the seasonal window.
    void stl_parameters_defaults()
    {
        // A missing window asks for a periodic seasonal component, which comes with seasonal
        // degree 0.
        const StlParameters a = stl_parameters(120, 12, std::nullopt);
        QVERIFY(a.periodic);
        // 1201 equals 10 * 120 + 1, and the jump of 121 is a tenth of it rounded up. The other
        // jumps fit the same pattern: window 19 with jump 2, 13 with 2, 7 with 1 and 35 with 4.
        QCOMPARE(a.seasonal_window, std::size_t(1201));
        QCOMPARE(a.seasonal_jump, std::size_t(121));
        QCOMPARE(a.trend_window, std::size_t(19)); // 18.02… rounded up to an odd 19
        QCOMPARE(a.trend_jump, std::size_t(2));
        QCOMPARE(a.low_pass_window, std::size_t(13));
        QCOMPARE(a.low_pass_jump, std::size_t(2));
        QCOMPARE(a.seasonal_degree, 0);
        QCOMPARE(a.trend_degree, 1);
        QCOMPARE(a.low_pass_degree, 1);
        QCOMPARE(a.inner_iterations, 2);
        const StlParameters b = stl_parameters(100, 7, std::size_t(7));
        QVERIFY(!b.periodic);
        QCOMPARE(b.seasonal_window, std::size_t(7));
        QCOMPARE(b.seasonal_jump, std::size_t(1));
        QCOMPARE(b.trend_window, std::size_t(15)); // 1.5 * 7 / (1 - 1.5 / 7) = 13.36…
        // Period 7 is already odd and stays, while the even periods 12 and 4 go up to 13 and 5.
        QCOMPARE(b.low_pass_window, std::size_t(7));
        const StlParameters c = stl_parameters(100, 4, std::size_t(35));
        QCOMPARE(c.trend_window, std::size_t(7)); // 6.27… rounded up to an odd 7
        QCOMPARE(c.seasonal_jump, std::size_t(4));
        QCOMPARE(c.low_pass_window, std::size_t(5));
    }

    // A constant plus an exact pattern: the seasonal component is the pattern less its mean, the
    // trend the constant plus that mean, and nothing remains. The long series take the threaded
    // passes (a misplaced value in a subseries would show).
    void stl_periodic_series_by_hand_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<Values>("pattern");
        QTest::addColumn<std::optional<std::size_t>>("window");
        // This pattern sums to 2, so its mean is 0.4 and the trend is expected at 7.4; the next
        // sums to 9, with mean 0.75 and trend 7.75.
        const Values five = {4, -1, 0.5, 2, -3.5};
        const Values twelve = {1, 3, -2, 0.25, 5, -4, 2, 2, -1, 0, 3.5, -0.75};
        const std::optional<std::size_t> periodic;
        QTest::newRow("40, period 5") << 40 << five << periodic;
        // The length is one more than a multiple of 5, so the first phase has one value more than
        // the others. 200003 is 16666 * 12 + 11, which makes the last phase the short one.
        QTest::newRow("150001, period 5") << 150001 << five << periodic;
        QTest::newRow("200003, period 12") << 200003 << twelve << periodic;
        QTest::newRow("200003, period 12, window 9")
            << 200003 << twelve << std::optional<std::size_t>(9);
    }
    void stl_periodic_series_by_hand()
    {
        QFETCH(int, n);
        QFETCH(Values, pattern);
        QFETCH(std::optional<std::size_t>, window);
        const std::size_t p = pattern.size();
        long double sum = 0;
        for (double v : pattern)
            sum += v;
        const double mean = static_cast<double>(sum / p);
        Values y(static_cast<std::size_t>(n));
        for (std::size_t t = 0; t < y.size(); ++t)
            y[t] = 7 + pattern[t % p];
        // The window column passes straight through: an empty optional gives the periodic
        // parameters, 9 a seasonal smoother of that width.
        const Components c = stl(y, stl_parameters(y.size(), p, window));
        for (std::size_t t = 0; t < y.size(); ++t)
            if (!near(c.seasonal[t], pattern[t % p] - mean, 1e-11) ||
                !near(c.trend[t], 7 + mean, 1e-11) || !near(c.remainder[t], 0, 1e-11))
                QFAIL(qPrintable(QString("time %1: %2 %3 %4")
                                     .arg(t)
                                     .arg(c.trend[t], 0, 'g', 17)
                                     .arg(c.seasonal[t], 0, 'g', 17)
                                     .arg(c.remainder[t], 0, 'g', 17)));
    }

    // Against the reference written from the paper, on a few series and windows.
    void stl_against_reference_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("period");
        QTest::addColumn<std::optional<std::size_t>>("window");
        const std::optional<std::size_t> periodic;
        QTest::newRow("48, 12, periodic") << 48 << 12 << periodic;
        QTest::newRow("144, 12, periodic") << 144 << 12 << periodic;
        QTest::newRow("50, 7, window 7") << 50 << 7 << std::optional<std::size_t>(7);
        QTest::newRow("97, 4, window 11") << 97 << 4 << std::optional<std::size_t>(11);
        QTest::newRow("30, 2, periodic") << 30 << 2 << periodic;
        QTest::newRow("200, 5, window 35") << 200 << 5 << std::optional<std::size_t>(35);
        // Two values per phase against a window of 7, so the seasonal fits take the stretched
        // bandwidth in ReferenceStl::fit. The row above has 40 values per phase and a window of
        // 35, which does not need it.
        QTest::newRow("60, 30, window 7") << 60 << 30 << std::optional<std::size_t>(7);
    }
    void stl_against_reference()
    {
        QFETCH(int, n);
        QFETCH(int, period);
        QFETCH(std::optional<std::size_t>, window);
        const Values y =
            seasonal_series(static_cast<std::size_t>(n), static_cast<std::size_t>(period), 12);
        const StlParameters p = stl_parameters(y.size(), static_cast<std::size_t>(period), window);
        Components expected;
        // The weights are all 1, so no value is left out and the remainder is expected to be
        // finite throughout.
        ReferenceStl{p}.run(y, std::vector<int>(y.size(), 1), expected.trend, expected.seasonal,
                            expected.remainder);
        const Components got = stl(y, p);
        const double tolerance = 1e-12 * largest_magnitude(y);
        verify_near(got.trend, expected.trend, tolerance, "trend");
        verify_near(got.seasonal, expected.seasonal, tolerance, "seasonal");
        verify_near(got.remainder, expected.remainder, tolerance, "remainder");
    }

    // Missing values weigh nothing: the gapped series decomposes as the complete one does with
    // those values weighted zero, whatever they were; the components are estimated there, the
    // remainder is nan there; and the trend stays close to that of the complete series.
    void stl_missing_values_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<std::optional<std::size_t>>("window");
        QTest::newRow("periodic") << 12 << std::optional<std::size_t>();
        QTest::newRow("window 9") << 12 << std::optional<std::size_t>(9);
        QTest::newRow("period 4, window 7") << 4 << std::optional<std::size_t>(7);
    }
    void stl_missing_values()
    {
        QFETCH(int, period);
        QFETCH(std::optional<std::size_t>, window);
        const auto pp = static_cast<std::size_t>(period);
        const Values complete = seasonal_series(120, pp, 13);
        // Both ends, two neighbours, and two times (17 and 77) that fall in the same phase for
        // period 12 as well as for period 4.
        const std::size_t gaps[] = {0, 17, 18, 40, 77, 119};
        Values gapped = complete;
        std::vector<int> weights(complete.size(), 1);
        for (std::size_t g : gaps) {
            gapped[g] = qnan;
            weights[g] = 0;
        }
        const StlParameters p = stl_parameters(complete.size(), pp, window);
        const Components got = stl(gapped, p);
        Components expected;
        // The reference gets the complete series with weight 0 at the gaps, while stl_decompose
        // gets nan there. The two agree only if a nan has the effect of a zero weight.
        ReferenceStl{p}.run(complete, weights, expected.trend, expected.seasonal,
                            expected.remainder);
        const double tolerance = 1e-12 * largest_magnitude(complete);
        verify_near(got.trend, expected.trend, tolerance, "trend");
        verify_near(got.seasonal, expected.seasonal, tolerance, "seasonal");
        verify_near(got.remainder, expected.remainder, tolerance, "remainder");
        for (std::size_t g : gaps) {
            // The trend and seasonal fits reach across a gap, so they have values there; the
            // remainder needs the observation itself and has none.
            QVERIFY(std::isfinite(got.trend[g]) && std::isfinite(got.seasonal[g]));
            QVERIFY(std::isnan(got.remainder[g]));
        }
        const Components full = stl(complete, p);
        // Within two noise deviations, the ends' extrapolation included; a missing value read as
        // 0 would pull the trend by over 1.
        for (std::size_t t = 0; t < complete.size(); ++t)
            QVERIFY(std::fabs(got.trend[t] - full.trend[t]) < 0.6);
    }

    // Longer series, whose subseries are long enough for many interpolated fits, against the
    // reference too; the rounding of the steps in double, where the reference keeps long
    // double, adds up to a few parts in 10^12 here.
    void stl_long_series_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("period");
        QTest::addColumn<std::optional<std::size_t>>("window");
        // 1000 values in each subseries; the periodic row below has 100.
        QTest::newRow("3000, 3, window 301") << 3000 << 3 << std::optional<std::size_t>(301);
        QTest::newRow("2400, 24, periodic") << 2400 << 24 << std::optional<std::size_t>();
    }
    void stl_long_series()
    {
        QFETCH(int, n);
        QFETCH(int, period);
        QFETCH(std::optional<std::size_t>, window);
        const Values y =
            seasonal_series(static_cast<std::size_t>(n), static_cast<std::size_t>(period), 14);
        const StlParameters p = stl_parameters(y.size(), static_cast<std::size_t>(period), window);
        Components expected;
        ReferenceStl{p}.run(y, std::vector<int>(y.size(), 1), expected.trend, expected.seasonal,
                            expected.remainder);
        const Components got = stl(y, p);
        // Ten times the tolerance of stl_against_reference, for the rounding described above.
        const double tolerance = 1e-11 * largest_magnitude(y);
        verify_near(got.trend, expected.trend, tolerance, "trend");
        verify_near(got.seasonal, expected.seasonal, tolerance, "seasonal");
    }

    // The smoothing shared among threads gives the fits of one thread, bit for bit: the fitted
    // positions are the local fits themselves and the others lie on the lines between them.
    void loess_smooth_on_threads()
    {
        const Values y = random_walk(300001, 16);
        // With jump 2 the even positions are fitted. 300000 is even and also the last index, so no
        // extra fit is added at the end.
        const std::size_t q = 19, jump = 2;
        Values one(y.size()), four(y.size());
        loess_smooth(y.data(), y.size(), q, 1, jump, one.data(), 1);
        loess_smooth(y.data(), y.size(), q, 1, jump, four.data(), 4);
        // Compares the two vectors exactly. QCOMPARE on single doubles, as used below, accepts a
        // tiny relative difference.
        QVERIFY(one == four);
        // Both ends, the fitted positions next to them and one in the middle.
        for (std::size_t x : {std::size_t(0), std::size_t(2), std::size_t(150000),
                              std::size_t(299998), std::size_t(300000)})
            QCOMPARE(one[x], loess_fit(y.data(), y.size(), q, 1, static_cast<long long>(x)));
        // 150001 is halfway between two fitted positions, so the line between them gives the plain
        // mean.
        QCOMPARE(one[150001], 0.5 * one[150000] + 0.5 * one[150002]);
    }

    // The answers are judged in the order period, method, window, and the expected refusal is that
    // of the first one rejected; the answers after it are not looked at.
    void decomposition_answers_data()
    {
        QTest::addColumn<std::string>("period");
        QTest::addColumn<std::string>("method");
        QTest::addColumn<std::string>("window");
        QTest::addColumn<DecompositionRefusal>("refusal");
        using R = DecompositionRefusal;
        QTest::newRow("all good") << std::string("12") << std::string("s") << std::string("13")
                                  << R::none;
        QTest::newRow("periodic") << std::string("12") << std::string(" S") << std::string("p")
                                  << R::none;
        // Two full periods are the least accepted for the 48 values: 24 fits exactly twice, while
        // 25, further down, would need 50 values.
        QTest::newRow("classical")
            << std::string("24") << std::string("classica") << std::string("P") << R::none;
        QTest::newRow("period 1") << std::string("1") << std::string("S") << std::string("P")
                                  << R::period_not_valid;
        QTest::newRow("period text")
            << std::string("x") << std::string("S") << std::string("P") << R::period_not_valid;
        QTest::newRow("three periods short")
            << std::string("25") << std::string("S") << std::string("P") << R::series_too_short;
        QTest::newRow("method X") << std::string("12") << std::string("X") << std::string("P")
                                  << R::method_not_known;
        QTest::newRow("method blank")
            << std::string("12") << std::string(" ") << std::string("P") << R::method_not_known;
        QTest::newRow("window even") << std::string("12") << std::string("S") << std::string("8")
                                     << R::seasonal_window_not_valid;
        // Being odd is not enough: 5 is refused, while the 13 of the first row passes.
        QTest::newRow("window 5") << std::string("12") << std::string("S") << std::string("5")
                                  << R::seasonal_window_not_valid;
        QTest::newRow("window text") << std::string("12") << std::string("S") << std::string("q")
                                     << R::seasonal_window_not_valid;
    }
    // Answers read in turn as the command asks them, for a series of 48 values.
    void decomposition_answers()
    {
        QFETCH(std::string, period);
        QFETCH(std::string, method);
        QFETCH(std::string, window);
        QFETCH(DecompositionRefusal, refusal);
        std::size_t p = 0;
        DecompositionMethod m{};
        std::optional<std::size_t> w;
        // Each answer is read only if the one before it was accepted, so `got` keeps the first
        // refusal.
        DecompositionRefusal got = read_period_answer(period, 48, p);
        if (got == DecompositionRefusal::none)
            got = read_method_answer(method, m);
        // The classical method has no seasonal window; its window answer is not read and w stays
        // empty.
        if (got == DecompositionRefusal::none && m == DecompositionMethod::stl)
            got = read_seasonal_window_answer(window, w);
        QCOMPARE(got, refusal);
        // The message is empty exactly when nothing was refused.
        QCOMPARE(*decomposition_refusal_message(got) == '\0', got == DecompositionRefusal::none);
        // p in either case means periodic, which is passed on as an empty optional; an accepted
        // number is held in w.
        if (got == DecompositionRefusal::none && m == DecompositionMethod::stl)
            QCOMPARE(w.has_value(), window != "p" && window != "P");
    }

    void decomposition_file_names_data()
    {
        QTest::addColumn<std::string>("series");
        QTest::addColumn<std::string>("stem");
        QTest::newRow("VENDITE.DAT") << std::string("VENDITE.DAT") << std::string("VENDITE");
        // Only the part after the last dot is cut off. An empty series name falls back to a fixed
        // stem.
        QTest::newRow("two dots") << std::string("a.b.dat") << std::string("a.b");
        QTest::newRow("no extension") << std::string("serie") << std::string("serie");
        QTest::newRow("nothing") << std::string() << std::string("SERIE");
    }
    void decomposition_file_names()
    {
        QFETCH(std::string, series);
        QFETCH(std::string, stem);
        // The namespace has to be spelled out: inside the class the plain name finds this slot,
        // which hides the function.
        const std::array<std::string, 3> names = quilmor::decomposition_file_names(series);
        QCOMPARE(names[0], stem + "_TREND.DAT");
        QCOMPARE(names[1], stem + "_STAG.DAT");
        QCOMPARE(names[2], stem + "_RES.DAT");
    }

    // The printout's keys in order, and the components' files: their nan lines read back as nan.
    void decomposition_keys_and_files()
    {
        // Nine values with period 4 have a trend at times 2 … 6 only. Time 5, looked at below, is
        // finite, and the first two trend values are nan.
        const Values y = seasonal_series(9, 4, 15);
        const Decomposition d = decompose_series(y, 4, DecompositionMethod::classical, {});
        const ResultDescription r = describe_decomposition(d);
        QCOMPARE(r.word, std::string("decomposition"));
        QVERIFY(r.report_name.empty());
        // The period and the method come first, then trend, seasonal and remainder for each time,
        // so the keys of time t start at 2 + 3t.
        QCOMPARE(r.keys.size(), std::size_t(2 + 3 * 9));
        QCOMPARE(r.keys[0].key, std::string("period"));
        QCOMPARE(r.keys[0].value, 4.0);
        QCOMPARE(r.keys[1].key, std::string("method"));
        QCOMPARE(r.keys[1].text, std::string("classical"));
        QCOMPARE(r.keys[2 + 3 * 5].key, std::string("trend[5]"));
        QCOMPARE(r.keys[2 + 3 * 5 + 1].key, std::string("seasonal[5]"));
        QCOMPARE(r.keys[2 + 3 * 5 + 2].key, std::string("remainder[5]"));
        QCOMPARE(r.keys[2 + 3 * 5 + 2].value, d.remainder[5]);
        QCOMPARE(describe_decomposition(decompose_series(y, 4, DecompositionMethod::stl, {}))
                     .keys[1]
                     .text,
                 std::string("STL"));

        // The folder and the file in it are deleted when this object goes out of scope, also when
        // a check below returns early.
        const QTemporaryDir folder;
        const std::string name = folder.filePath("T.DAT").toStdString();
        const std::string text = series_file_text(d.trend.data(), int(d.trend.size()));
        // Trend values 0 and 1 are nan and are written as the word itself, with lines ending in CR
        // LF.
        QVERIFY(text.starts_with("nan\r\nnan\r\n"));
        QVERIFY(write_series_file(name, d.trend.data(), int(d.trend.size())));
        const SeriesFileContents back = load_series_file(name, nullptr);
        QCOMPARE(back.status, SeriesFileStatus::loaded);
        // 5e-7 is half a unit of the sixth decimal, the most that rounding to six decimals moves a
        // value. verify_near also requires the nan positions to come back as nan.
        verify_near(back.values, d.trend, 5e-7, "trend read back");
    }
};

// Runs the tests without creating an application object, so they cannot rely on an event loop. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_APPLESS_MAIN(TestFilters)
#include "test_filters.moc"
