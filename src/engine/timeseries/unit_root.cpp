// The unit-root tests: the regressions from cross products of the centred series, the ADF lag
// search, the KPSS partial sums and the Phillips-Perron correction.
#include "timeseries/unit_root.h"

#include "threads/run_parts.h"
#include "timeseries/bridge_laws.h"
#include "timeseries/lag_products.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quilmor {

namespace {

using Real = long double;

// A column whose part outside the span of the columns before it is below this share of its
// length (squared) counts as a combination of them: the cross products carry about 1e-15 of
// relative error, so nothing finer can be told apart.
constexpr Real collinear_share = 1e-10L;

// Residuals within 64 units of rounding of the series' largest value are rounding alone: the
// series' own resolution, below which no difference or residual is data.
constexpr Real rounding_units = 64;

// The largest whole l with l^4 <= factor^4 * count / 100.
int fourth_root_floor(int factor, long long count)
{
    if (count <= 0)
        return 0;
    const long double bound = static_cast<long double>(factor) * factor * factor * factor * count;
    long long l = static_cast<long long>(std::floor(factor * std::pow(count / 100.0L, 0.25L)));
    const auto fits = [&](long long v) {
        const long double v4 = static_cast<long double>(v) * v * v * v;
        return 100 * v4 <= bound;
    };
    while (l > 0 && !fits(l))
        --l;
    while (fits(l + 1))
        ++l;
    return static_cast<int>(l);
}

int deterministic_count(UnitRootCase terms)
{
    return terms == UnitRootCase::constant ? 1 : 2;
}

// The centred series and its centred differences, 1-based: ytil[s] = y_s - mean (s = 1 .. n;
// for the tests with a trend less the level's line too, detrend_series), dtil[s] = y_s - y_(s-1)
// - mean difference (s = 2 .. n; dtil[0] = dtil[1] = 0), with the sums of the terms the cross
// products take over the whole series.
struct CentredSeries {
    std::size_t n = 0;
    Real mean_difference = 0;
    Real level_slope = 0;      // the line taken out of ytil per step of s (detrend_series)
    Real difference_slope = 0; // and out of dtil, about the centre
    Real centre = 0;           // (n + 1) / 2
    std::vector<double> ytil;
    std::vector<double> dtil;
    Real noise = 0;           // (rounding_units eps max |y_s|)^2, a residual's rounding
    Real sum_y = 0;           // sum ytil_s
    Real sum_yy = 0;          // sum ytil_s^2
    Real sum_sy = 0;          // sum (s - centre) ytil_s
    Real sum_d = 0;           // sum dtil_s
    Real sum_sd = 0;          // sum (s - centre) dtil_s
    Real sum_yd = 0;          // sum ytil_s dtil_s
    std::vector<Real> lagged; // F_h = sum_(s=2..n-h) dtil_s dtil_(s+h)
};

// The sums over the whole series that the cross products start from.
void sum_series_terms(CentredSeries& c)
{
    const std::size_t n = c.n;
    const double centre = static_cast<double>(c.centre);
    const std::vector<Real> sums = sum_terms<6>(1, n + 1, [&](std::size_t s, double* out) {
        const double v = c.ytil[s];
        const double d = c.dtil[s];
        const double w = static_cast<double>(s) - centre;
        out[0] += v;
        out[1] += v * v;
        out[2] += w * v;
        out[3] += d;
        out[4] += w * d;
        out[5] += v * d;
    });
    c.sum_y = sums[0];
    c.sum_yy = sums[1];
    c.sum_sy = sums[2];
    c.sum_d = sums[3];
    c.sum_sd = sums[4];
    c.sum_yd = sums[5];
}

CentredSeries centre_series(const double* y, std::size_t n, std::size_t most_lag)
{
    CentredSeries c;
    c.n = n;
    c.centre = (static_cast<Real>(n) + 1) / 2;
    const std::vector<Real> total =
        sum_terms<1>(0, n, [&](std::size_t i, double* sums) { sums[0] += y[i]; });
    const Real mean = total[0] / static_cast<Real>(n);
    c.mean_difference = n > 1 ? (static_cast<Real>(y[n - 1]) - y[0]) / static_cast<Real>(n - 1) : 0;
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(y[i]));
    const Real resolution = rounding_units * std::numeric_limits<double>::epsilon() * largest;
    c.noise = resolution * resolution;
    c.ytil.assign(n + 1, 0.0);
    c.dtil.assign(n + 1, 0.0);
    const double md = static_cast<double>(c.mean_difference);
    run_pieces(n, pass_threads(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            c.ytil[i + 1] = static_cast<double>(static_cast<Real>(y[i]) - mean);
            if (i > 0)
                c.dtil[i + 1] = (y[i] - y[i - 1]) - md;
        }
    });
    sum_series_terms(c);
    if (n >= 2)
        c.lagged = sum_lagged_products(c.dtil.data() + 2, n - 1, most_lag);
    c.lagged.resize(most_lag + 1, 0.0L);
    return c;
}

// Takes the level's own least squares line over the whole series out of ytil, and the
// differences' out of dtil, for the tests with a trend: their regressions hold a constant and t,
// so the coefficient of y_(t-1) and the residuals stay as they are, while a strong trend (or a
// trend in the differences) no longer makes y_(t-1) (or the lagged differences) and t nearly
// the same column in the cross products.
void detrend_series(CentredSeries& c)
{
    const std::size_t n = c.n;
    const Real nn = static_cast<Real>(n);
    if (n < 3)
        return;
    const Real intercept = c.sum_y / nn;
    const Real slope = c.sum_sy / (nn * (nn * nn - 1) / 12);
    // sum over s = 2 .. n of (s - centre)^2, the whole range's less s = 1's.
    const Real spread = nn * (nn * nn - 1) / 12 - (1 - c.centre) * (1 - c.centre);
    const Real difference_slope = c.sum_sd / spread;
    run_pieces(n, pass_threads(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t s = begin + 1; s <= end; ++s) {
            const Real w = static_cast<Real>(s) - c.centre;
            c.ytil[s] = static_cast<double>(static_cast<Real>(c.ytil[s]) - intercept - slope * w);
            if (s >= 2)
                c.dtil[s] =
                    static_cast<double>(static_cast<Real>(c.dtil[s]) - difference_slope * w);
        }
    });
    c.level_slope += slope;
    c.difference_slope += difference_slope;
    sum_series_terms(c);
    c.lagged = sum_lagged_products(c.dtil.data() + 2, n - 1, c.lagged.size() - 1);
}

// The sum of f(s) over s = lo .. hi, from its sum `total` over base_lo .. base_hi less the terms
// outside [lo, hi] (lo >= base_lo, hi <= base_hi), which lie at the ends.
template <typename F>
Real range_sum(Real total, std::size_t base_lo, std::size_t base_hi, std::size_t lo, std::size_t hi,
               F f)
{
    if (lo > hi)
        return 0;
    for (std::size_t s = base_lo; s < lo; ++s)
        total -= f(s);
    for (std::size_t s = hi + 1; s <= base_hi; ++s)
        total -= f(s);
    return total;
}

// The cross products of the ADF regression's columns over t = a .. n with K lags, in the order
// 1, t - (a + n) / 2, ytil_(t-1), dtil_(t-1) .. dtil_(t-K), dtil_t.
struct Moments {
    std::size_t size = 0;
    std::vector<Real> m;
    Real& at(std::size_t i, std::size_t j) { return m[i * size + j]; }
    Real get(std::size_t i, std::size_t j) const { return m[i * size + j]; }
};

std::size_t lag_column(std::size_t i, std::size_t lags)
{
    return i == 0 ? 3 + lags : 2 + i;
}

Moments adf_moments(const CentredSeries& c, std::size_t a, std::size_t lags)
{
    const std::size_t n = c.n;
    const std::vector<double>& yt = c.ytil;
    const std::vector<double>& dt = c.dtil;
    Moments mo;
    mo.size = lags + 4;
    mo.m.assign(mo.size * mo.size, 0.0L);
    const Real count = static_cast<Real>(n - a + 1);
    const Real centre = (static_cast<Real>(a) + static_cast<Real>(n)) / 2;
    const Real shift = c.centre - centre; // (s - centre of the sample) = (s - c.centre) + shift
    // ytil_(t-1) - ytil_(t-i) = the differences between them less the line taken out of ytil:
    // the sum of dtil_(t-i+m), m = 1 .. i - 1, + (i - 1) drift + the line taken out of dtil at
    // each of them, difference_slope (t - i + m - centre).
    const Real drift = c.mean_difference - c.level_slope;

    // D(i, j) = sum_t dtil_(t-i) dtil_(t-j), i <= j.
    std::vector<Real> d((lags + 1) * (lags + 1), 0.0L);
    for (std::size_t j = 0; j <= lags; ++j)
        for (std::size_t i = 0; i <= j; ++i) {
            const std::size_t h = j - i;
            Real v = c.lagged[h];
            for (std::size_t s = 2; s + j + 1 <= a; ++s)
                v -= static_cast<Real>(dt[s]) * dt[s + h];
            for (std::size_t s = n - j + 1; s + h <= n; ++s)
                v -= static_cast<Real>(dt[s]) * dt[s + h];
            d[i * (lags + 1) + j] = d[j * (lags + 1) + i] = v;
        }
    const auto dd = [&](std::size_t i, std::size_t j) { return d[i * (lags + 1) + j]; };

    const auto y_of = [&](std::size_t s) { return static_cast<Real>(yt[s]); };
    const auto yy_of = [&](std::size_t s) { return static_cast<Real>(yt[s]) * yt[s]; };
    const auto sy_of = [&](std::size_t s) { return (static_cast<Real>(s) - c.centre) * yt[s]; };
    const auto d_of = [&](std::size_t s) { return static_cast<Real>(dt[s]); };
    const auto sd_of = [&](std::size_t s) { return (static_cast<Real>(s) - c.centre) * dt[s]; };
    const auto yd_of = [&](std::size_t s) { return static_cast<Real>(yt[s]) * dt[s]; };

    const Real sy = range_sum(c.sum_y, 1, n, a - 1, n - 1, y_of);
    mo.at(0, 0) = count;
    mo.at(1, 1) = count * (count * count - 1) / 12;
    mo.at(0, 2) = sy;
    mo.at(1, 2) = range_sum(c.sum_sy, 1, n, a - 1, n - 1, sy_of) + (1 + shift) * sy;
    mo.at(2, 2) = range_sum(c.sum_yy, 1, n, a - 1, n - 1, yy_of);
    for (std::size_t i = 0; i <= lags; ++i) {
        const std::size_t col = lag_column(i, lags);
        const std::size_t lo = a - i;
        const std::size_t hi = n - i;
        const Real sd = range_sum(c.sum_d, 1, n, lo, hi, d_of);
        const Real sh = range_sum(c.sum_yd, 1, n, lo, hi, yd_of);
        mo.at(0, col) = sd;
        const Real sg = range_sum(c.sum_sd, 1, n, lo, hi, sd_of);
        mo.at(1, col) = sg + (static_cast<Real>(i) + shift) * sd;
        Real cross = 0;
        const Real ii = static_cast<Real>(i);
        if (i == 0) {
            cross = sh - dd(0, 0) - drift * sd - c.difference_slope * sg;
        } else {
            cross = sh + (ii - 1) * drift * sd +
                    c.difference_slope * ((ii - 1) * sg + (ii - 1) * ii / 2 * sd);
            for (std::size_t m = 1; m < i; ++m)
                cross += dd(i - m, i);
        }
        mo.at(2, col) = cross;
        for (std::size_t j = 0; j <= lags; ++j)
            mo.at(col, lag_column(j, lags)) = dd(i, j);
    }
    for (std::size_t i = 0; i < mo.size; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (i < 3 || j < 3)
                mo.at(i, j) = mo.at(j, i);
    return mo;
}

// The Cholesky factor R (upper, R'R = A) of the cross products of `columns` followed by the
// dependent column, each scaled to unit length and the scaling then taken out of R. `rank` is
// the number of leading columns factored before one was found a combination of those before it
// (columns.size() + 1 when all were, the dependent included).
struct Factor {
    std::size_t size = 0;
    std::size_t rank = 0;
    std::vector<Real> r;
    Real at(std::size_t i, std::size_t j) const { return r[i * size + j]; }
};

Factor factor_moments(const Moments& mo, const std::vector<std::size_t>& columns,
                      std::size_t dependent)
{
    std::vector<std::size_t> order = columns;
    order.push_back(dependent);
    Factor f;
    f.size = order.size();
    f.r.assign(f.size * f.size, 0.0L);
    std::vector<Real> scale(f.size);
    for (std::size_t i = 0; i < f.size; ++i) {
        const Real diagonal = mo.get(order[i], order[i]);
        scale[i] = diagonal > 0 ? std::sqrt(diagonal) : 0;
    }
    std::vector<Real> a(f.size * f.size);
    for (std::size_t i = 0; i < f.size; ++i)
        for (std::size_t j = 0; j < f.size; ++j)
            a[i * f.size + j] = scale[i] > 0 && scale[j] > 0
                                    ? mo.get(order[i], order[j]) / (scale[i] * scale[j])
                                    : 0;
    f.rank = 0;
    for (std::size_t k = 0; k < f.size; ++k) {
        Real pivot = a[k * f.size + k];
        for (std::size_t i = 0; i < k; ++i)
            pivot -= f.r[i * f.size + k] * f.r[i * f.size + k];
        if (!(scale[k] > 0) || !(pivot > collinear_share))
            break;
        const Real root = std::sqrt(pivot);
        f.r[k * f.size + k] = root;
        for (std::size_t j = k + 1; j < f.size; ++j) {
            Real v = a[k * f.size + j];
            for (std::size_t i = 0; i < k; ++i)
                v -= f.r[i * f.size + k] * f.r[i * f.size + j];
            f.r[k * f.size + j] = v / root;
        }
        f.rank = k + 1;
    }
    for (std::size_t i = 0; i < f.size; ++i)
        for (std::size_t j = i; j < f.size; ++j)
            f.r[i * f.size + j] *= scale[j];
    return f;
}

// The regressor columns of a case: the deterministic terms, then the lags 1 .. k, with
// ytil_(t-1) first of them (`level_first`, for the lag search) or last.
std::vector<std::size_t> adf_columns(UnitRootCase terms, std::size_t k, std::size_t lags,
                                     bool level_first)
{
    std::vector<std::size_t> columns = {0};
    if (terms == UnitRootCase::constant_trend)
        columns.push_back(1);
    if (level_first)
        columns.push_back(2);
    for (std::size_t i = 1; i <= k; ++i)
        columns.push_back(lag_column(i, lags));
    if (!level_first)
        columns.push_back(2);
    return columns;
}

// The fit of the regression with ytil_(t-1) last: gamma, tau and the residual variance.
struct LevelFit {
    bool defined = false;
    Real gamma = 0;
    Real tau = 0;
    Real rss = 0;
    Real gamma_norm = 0; // R's last diagonal element: se(gamma) = s / gamma_norm
    std::vector<Real> coefficients;
};

LevelFit fit_level_last(const Moments& mo, const std::vector<std::size_t>& columns,
                        std::size_t dependent, std::size_t observations, Real noise)
{
    LevelFit fit;
    const Factor f = factor_moments(mo, columns, dependent);
    const std::size_t p = columns.size();
    if (f.rank < p + 1 || observations <= p)
        return fit;
    fit.rss = f.at(p, p) * f.at(p, p);
    const Real s = std::sqrt(fit.rss / static_cast<Real>(observations - p));
    fit.gamma_norm = f.at(p - 1, p - 1);
    fit.gamma = f.at(p - 1, p) / fit.gamma_norm;
    fit.tau = f.at(p - 1, p) / s;
    fit.coefficients.assign(p, 0.0L);
    for (std::size_t i = p; i-- > 0;) {
        Real v = f.at(i, p);
        for (std::size_t j = i + 1; j < p; ++j)
            v -= f.at(i, j) * fit.coefficients[j];
        fit.coefficients[i] = v / f.at(i, i);
    }
    fit.defined = std::isfinite(static_cast<double>(fit.tau)) &&
                  fit.rss > noise * static_cast<Real>(observations);
    return fit;
}

void set_critical_values(DickeyFullerTest& test)
{
    test.critical_1 = mackinnon_critical_value(1, test.observations, test.terms);
    test.critical_5 = mackinnon_critical_value(5, test.observations, test.terms);
    test.critical_10 = mackinnon_critical_value(10, test.observations, test.terms);
}

// -2 log L + 2 p for a Gaussian regression with residual sum of squares rss.
Real information_criterion(Real rss, Real observations, std::size_t parameters)
{
    return observations *
               (std::log(2 * std::numbers::pi_v<Real>) + std::log(rss / observations) + 1) +
           2 * static_cast<Real>(parameters);
}

// The automatic order: the smallest criterion of k = 0 .. most on the common sample.
int choose_adf_lags(const CentredSeries& c, UnitRootCase terms, std::size_t most)
{
    const std::size_t n = c.n;
    const std::size_t a = most + 2;
    const Moments mo = adf_moments(c, a, most);
    const std::vector<std::size_t> columns = adf_columns(terms, most, most, true);
    const std::size_t dependent = lag_column(0, most);
    const Factor f = factor_moments(mo, columns, dependent);
    const std::size_t p = columns.size();
    const std::size_t base = static_cast<std::size_t>(deterministic_count(terms)) + 1;
    const Real observations = static_cast<Real>(n - a + 1);
    int best = -1;
    Real best_value = 0;
    for (std::size_t k = 0; k <= most; ++k) {
        const std::size_t q = base + k;
        Real rss = 0;
        if (f.rank == p + 1) {
            rss = f.at(p, p) * f.at(p, p);
            for (std::size_t j = q; j < p; ++j)
                rss += f.at(j, p) * f.at(j, p);
        } else if (q <= f.rank) {
            // A later column is a combination of earlier ones: this model on its own.
            const std::vector<std::size_t> own(columns.begin(),
                                               columns.begin() + static_cast<std::ptrdiff_t>(q));
            const Factor g = factor_moments(mo, own, dependent);
            if (g.rank < q + 1)
                continue;
            rss = g.at(q, q) * g.at(q, q);
        } else {
            break;
        }
        if (!(rss > 0))
            continue;
        const Real value = information_criterion(rss, observations, q);
        if (best < 0 || value < best_value) {
            best = static_cast<int>(k);
            best_value = value;
        }
    }
    return best;
}

DickeyFullerTest run_adf(const CentredSeries& c, UnitRootCase terms, int fixed_lags)
{
    DickeyFullerTest test;
    test.terms = terms;
    const long long n = static_cast<long long>(c.n);
    const int det = deterministic_count(terms);
    int k = fixed_lags;
    if (fixed_lags < 0) {
        test.automatic = true;
        // The largest model, det + 1 + k_max parameters, keeps parameters + 2 of its n - k_max - 1
        // observations.
        const long long room = n - det - 4 >= 0 ? (n - det - 4) / 2 : -1;
        test.most_lags = static_cast<int>(
            std::min<long long>(adf_most_lags(static_cast<int>(n)), std::max<long long>(room, -1)));
        if (test.most_lags < 0) {
            test.too_short = true;
            test.observations = static_cast<int>(std::max<long long>(n - 1, 0));
            return test;
        }
        k = choose_adf_lags(c, terms, static_cast<std::size_t>(test.most_lags));
        if (k < 0) {
            test.lags = 0;
            test.observations = static_cast<int>(n - 1);
            test.first = 2;
            set_critical_values(test);
            return test;
        }
    }
    test.lags = k;
    test.observations = static_cast<int>(std::max<long long>(n - k - 1, 0));
    test.first = k + 2;
    if (test.observations < det + 1 + k + 2) {
        test.too_short = true;
        return test;
    }
    set_critical_values(test);
    const std::size_t lags = static_cast<std::size_t>(k);
    const Moments mo = adf_moments(c, lags + 2, lags);
    const LevelFit fit =
        fit_level_last(mo, adf_columns(terms, lags, lags, false), lag_column(0, lags),
                       static_cast<std::size_t>(test.observations), c.noise);
    if (!fit.defined)
        return test;
    test.defined = true;
    test.coefficient = static_cast<double>(fit.gamma);
    test.statistic = static_cast<double>(fit.tau);
    test.p_value = mackinnon_p_value(test.statistic, terms);
    return test;
}

// The Bartlett long-run variance of e[0 .. t-1] to l lags: (c_0 + 2 sum (1 - j/(l+1)) c_j) / T,
// with its autocovariance c_0 / T as `short_run`.
Real bartlett_variance(const std::vector<double>& e, std::size_t t, int l, Real* short_run)
{
    const std::vector<Real> c = sum_lagged_products(e.data(), t, static_cast<std::size_t>(l));
    Real sum = c[0];
    for (int j = 1; j <= l; ++j)
        sum += 2 * (1 - static_cast<Real>(j) / (l + 1)) * c[static_cast<std::size_t>(j)];
    if (short_run != nullptr)
        *short_run = c[0] / static_cast<Real>(t);
    return sum / static_cast<Real>(t);
}

// sum_(t=1..T) S_t^2 with S_t = e_1 + ... + e_t, in pieces: the pieces' sums first, then each
// piece's partial sums from the total before it.
Real sum_squared_partial_sums(const std::vector<double>& e, std::size_t t)
{
    const std::size_t parts = pass_threads(t);
    std::vector<Real> piece_sums(parts, 0.0L);
    std::vector<Real> piece_squares(parts, 0.0L);
    run_pieces(t, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        Real s = 0;
        for (std::size_t i = begin; i < end; ++i)
            s += e[i];
        piece_sums[part] = s;
    });
    std::vector<Real> before(parts, 0.0L);
    for (std::size_t p = 1; p < parts; ++p)
        before[p] = before[p - 1] + piece_sums[p - 1];
    run_pieces(t, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        Real s = before[part];
        Real squares = 0;
        for (std::size_t i = begin; i < end; ++i) {
            s += e[i];
            squares += s * s;
        }
        piece_squares[part] = squares;
    });
    Real total = 0;
    for (Real v : piece_squares)
        total += v;
    return total;
}

KpssTest run_kpss(const CentredSeries& c, bool trend, std::vector<double>& e)
{
    KpssTest test;
    const std::size_t n = c.n;
    test.observations = static_cast<int>(n);
    test.lags = bartlett_lags(static_cast<int>(n));
    if (static_cast<long long>(n) < (trend ? 2 : 1) + 2) {
        test.too_short = true;
        return test;
    }
    const Real nn = static_cast<Real>(n);
    const Real intercept = c.sum_y / nn;
    const Real slope = trend ? c.sum_sy / (nn * (nn * nn - 1) / 12) : 0;
    e.resize(n);
    run_pieces(n, pass_threads(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            e[i] = static_cast<double>(static_cast<Real>(c.ytil[i + 1]) - intercept -
                                       slope * (static_cast<Real>(i + 1) - c.centre));
    });
    Real short_run = 0;
    const Real variance = bartlett_variance(e, n, test.lags, &short_run);
    const Real squares = sum_squared_partial_sums(e, n);
    test.long_run_variance = static_cast<double>(variance);
    // Residuals that are rounding alone (a constant series, a line in the trend test) are an
    // exact fit.
    if (!(variance > 0) || !(short_run > c.noise))
        return test;
    const Real eta = squares / (nn * nn * variance);
    if (!std::isfinite(static_cast<double>(eta)))
        return test;
    test.defined = true;
    test.statistic = static_cast<double>(eta);
    test.p_value = bridge_integral_upper_tail(test.statistic,
                                              trend ? BridgeLevel::second : BridgeLevel::first);
    return test;
}

DickeyFullerTest run_phillips_perron(const CentredSeries& c, UnitRootCase terms,
                                     std::vector<double>& u)
{
    DickeyFullerTest test;
    test.terms = terms;
    const std::size_t n = c.n;
    const int det = deterministic_count(terms);
    const std::size_t p = static_cast<std::size_t>(det) + 1;
    test.observations = static_cast<int>(n > 0 ? n - 1 : 0);
    test.first = 2;
    test.lags = bartlett_lags(test.observations);
    if (test.observations < static_cast<int>(p) + 2) {
        test.too_short = true;
        return test;
    }
    set_critical_values(test);
    // Delta y_t on the deterministic terms and y_(t-1): the residuals and the t ratio of
    // rho - 1 are those of y_t on the same terms and y_(t-1).
    const Moments mo = adf_moments(c, 2, 0);
    const LevelFit fit =
        fit_level_last(mo, adf_columns(terms, 0, 0, false), lag_column(0, 0), n - 1, c.noise);
    if (!fit.defined)
        return test;
    const Real alpha = fit.coefficients[0];
    const Real beta = terms == UnitRootCase::constant_trend ? fit.coefficients[1] : 0;
    const Real gamma = fit.gamma;
    const Real sample_centre = (static_cast<Real>(2) + static_cast<Real>(n)) / 2;
    const std::size_t t_count = n - 1;
    u.resize(t_count);
    run_pieces(t_count, pass_threads(t_count),
               [&](std::size_t, std::size_t begin, std::size_t end) {
                   for (std::size_t i = begin; i < end; ++i) {
                       const std::size_t t = i + 2;
                       u[i] = static_cast<double>(static_cast<Real>(c.dtil[t]) - alpha -
                                                  beta * (static_cast<Real>(t) - sample_centre) -
                                                  gamma * c.ytil[t - 1]);
                   }
               });
    Real gamma0 = 0;
    const Real lambda2 = bartlett_variance(u, t_count, test.lags, &gamma0);
    const Real tt = static_cast<Real>(t_count);
    const Real rss = gamma0 * tt;
    const Real s = std::sqrt(rss / (tt - static_cast<Real>(p)));
    const Real se = s / fit.gamma_norm;
    const Real t_rho = gamma / se;
    if (!(lambda2 > 0) || !(s > 0))
        return test;
    const Real lambda = std::sqrt(lambda2);
    const Real z =
        std::sqrt(gamma0 / lambda2) * t_rho - (lambda2 - gamma0) / (2 * lambda) * tt * se / s;
    if (!std::isfinite(static_cast<double>(z)))
        return test;
    test.defined = true;
    test.coefficient = static_cast<double>(1 + gamma);
    test.statistic = static_cast<double>(z);
    test.p_value = mackinnon_p_value(test.statistic, terms);
    return test;
}

} // namespace

int adf_most_lags(int n)
{
    return fourth_root_floor(12, n);
}

int bartlett_lags(int observations)
{
    return fourth_root_floor(4, observations);
}

UnitRootTests run_unit_root_tests(const double* y, std::size_t n, int adf_lags)
{
    UnitRootTests tests;
    tests.observations = static_cast<int>(n);
    const int most = adf_lags >= 0 ? adf_lags : adf_most_lags(static_cast<int>(n));
    const std::size_t most_lag = static_cast<std::size_t>(
        std::clamp<long long>(most, 0, n > 2 ? static_cast<long long>(n) - 2 : 0));
    CentredSeries c = centre_series(y, n, most_lag);
    std::vector<double> work;
    tests.adf_c = run_adf(c, UnitRootCase::constant, adf_lags);
    tests.kpss_level = run_kpss(c, false, work);
    tests.pp_c = run_phillips_perron(c, UnitRootCase::constant, work);
    detrend_series(c);
    tests.adf_ct = run_adf(c, UnitRootCase::constant_trend, adf_lags);
    tests.kpss_trend = run_kpss(c, true, work);
    tests.pp_ct = run_phillips_perron(c, UnitRootCase::constant_trend, work);
    return tests;
}

} // namespace quilmor
