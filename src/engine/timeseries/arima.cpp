// The exact likelihood of a seasonal ARMA by the innovations algorithm (on the transformed
// process of Ansley, whose covariances are banded after the first max(p, q) values), and the
// maximum likelihood fit of a seasonal ARIMA.
#include "timeseries/arima.h"

#include "timeseries/arima_minimise.h"

#include <Eigen/Dense>
#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quilmor {

namespace {

// NaN marks a value that is not defined. Tests further down are phrased as !(x > 0), !(a < b) or
// isfinite, so that a NaN takes the rejecting branch.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A partial autocorrelation r = tanh(u) of the searched u: the search keeps |u| <= 7.25 (|r| <=
// 1 - 1e-6), and an optimum there lies on the edge of stationarity or invertibility; the
// likelihood is computed up to |u| = 18, where r is still below 1 in a double.
constexpr double largest_u = 18.0;
constexpr double edge_u = 7.25;

// The partial autocorrelations r_1 .. r_k of the autoregression 1 - a_1 z - ... - a_k z^k (the
// Durbin-Levinson recursion run backwards); false when it is not stationary.
bool partial_autocorrelations(std::vector<double> a, std::vector<double>& r)
{
    const std::size_t k = a.size();
    r.assign(k, 0.0);
    // Each pass reads the last coefficient of the order n polynomial as r_n, then reduces the
    // polynomial to order n - 1. With a = {0.5, 0.3}: r_2 = 0.3, the remaining coefficient is (0.5
    // + 0.3 * 0.5) / 0.91 = 0.714, and so r_1 = 0.714.
    for (std::size_t n = k; n > 0; --n) {
        // The negated comparison below rejects NaN as well as |rn| >= 1, and it keeps the
        // denominator 1 - rn * rn above zero.
        const double rn = a[n - 1];
        if (!(std::fabs(rn) < 1))
            return false;
        r[n - 1] = rn;
        const double denominator = 1 - rn * rn;
        std::vector<double> b(n - 1);
        for (std::size_t j = 0; j + 1 < n; ++j)
            b[j] = (a[j] + rn * a[n - 2 - j]) / denominator;
        a = std::move(b);
    }
    return true;
}

// The autoregression 1 - a_1 z - ... whose partial autocorrelations are r (Durbin-Levinson).
std::vector<double> from_partial_autocorrelations(const std::vector<double>& r)
{
    std::vector<double> a;
    // Each pass raises the order by one. With r = {0.5, 0.5}: first a = {0.5}, then b = {0.5 - 0.5
    // * 0.5, 0.5} = {0.25, 0.5}. An empty r gives an empty polynomial.
    for (std::size_t n = 0; n < r.size(); ++n) {
        std::vector<double> b(n + 1);
        for (std::size_t j = 0; j < n; ++j)
            b[j] = a[j] - r[n] * a[n - 1 - j];
        b[n] = r[n];
        a = std::move(b);
    }
    return a;
}

double mean_of(const std::vector<double>& x)
{
    long double s = 0;
    for (double v : x)
        s += v;
    return x.empty() ? 0.0 : double(s / x.size());
}

// The divisor is the count less one. Fewer than two values give 0, which fit_arima treats as
// having no scale.
double sd_of(const std::vector<double>& x, double mean)
{
    long double s = 0;
    for (double v : x)
        s += (v - mean) * (v - mean);
    return x.size() < 2 ? 0.0 : double(std::sqrt(s / (x.size() - 1)));
}

// The layout of the searched vector: the transformed coefficients of each polynomial in the
// order ar, ma, sar, sma, then the mean in units of sd(w) / sqrt(N).
struct Layout {
    ArimaOrder order;
    // The mean is searched as u = (mean - centre) / unit, so unit must not be 0. fit_arima keeps 1
    // when the series has no spread.
    double centre = 0, unit = 1;

    std::size_t size() const
    {
        return std::size_t(order.p + order.q + order.seasonal_p + order.seasonal_q) +
               (order.mean ? 1 : 0);
    }

    // Maps a searched vector to coefficients. Because tanh keeps each partial autocorrelation
    // inside (-1, 1), the search needs no separate stationarity constraint. u must hold at least
    // size() values.
    ArimaCoefficients coefficients(const std::vector<double>& u) const
    {
        ArimaCoefficients c;
        std::size_t at = 0;
        // The moving average is written 1 + theta z, the opposite sign to the autoregression,
        // hence the sign argument. For one coefficient with tanh(u) = 0.5, ar becomes 0.5 and ma
        // becomes -0.5.
        const auto take = [&](int count, double sign) {
            std::vector<double> r(static_cast<std::size_t>(count));
            for (double& e : r)
                e = std::tanh(std::clamp(u[at++], -largest_u, largest_u));
            std::vector<double> a = from_partial_autocorrelations(r);
            for (double& e : a)
                e *= sign;
            return a;
        };
        // take advances the shared position at, so these calls must stay in the layout's order;
        // u[at] is then the mean, the last element.
        c.ar = take(order.p, 1);
        c.ma = take(order.q, -1);
        c.sar = take(order.seasonal_p, 1);
        c.sma = take(order.seasonal_q, -1);
        c.mean = order.mean ? centre + unit * u[at] : 0.0;
        return c;
    }

    // The transformed vector of c, each partial autocorrelation kept within 0.98 of the edge.
    std::vector<double> transformed(const ArimaCoefficients& c) const
    {
        std::vector<double> u;
        // The reverse of take: it changes to the autoregressive sign, extracts the partial
        // autocorrelations and appends their atanh.
        const auto put = [&](const std::vector<double>& a, double sign) {
            std::vector<double> signed_a = a, r;
            for (double& e : signed_a)
                e *= sign;
            // A polynomial outside the stationary or invertible region has no image in u, so it is
            // replaced by zeros, which is a valid starting point.
            if (!partial_autocorrelations(signed_a, r))
                r.assign(a.size(), 0.0);
            // The clamp keeps atanh finite and limits |u| to atanh(0.98), about 2.3, well inside
            // edge_u.
            for (double e : r)
                u.push_back(std::atanh(std::clamp(e, -0.98, 0.98)));
        };
        put(c.ar, 1);
        put(c.ma, -1);
        put(c.sar, 1);
        put(c.sma, -1);
        if (order.mean)
            u.push_back((c.mean - centre) / unit);
        return u;
    }
};

// Lists the coefficients in their natural units, in the order from_flat reads back and fit_arima
// uses for names, steps and standard errors.
std::vector<double> flat_estimates(const ArimaCoefficients& c, bool mean)
{
    std::vector<double> b;
    for (const std::vector<double>* part : {&c.ar, &c.ma, &c.sar, &c.sma})
        b.insert(b.end(), part->begin(), part->end());
    if (mean)
        b.push_back(c.mean);
    return b;
}

// Inverse of flat_estimates. b must hold arima_coefficient_count(o) values, since the iterator
// moves on by the orders alone.
ArimaCoefficients from_flat(const std::vector<double>& b, const ArimaOrder& o)
{
    ArimaCoefficients c;
    auto at = b.begin();
    c.ar.assign(at, at + o.p);
    at += o.p;
    c.ma.assign(at, at + o.q);
    at += o.q;
    c.sar.assign(at, at + o.seasonal_p);
    at += o.seasonal_p;
    c.sma.assign(at, at + o.seasonal_q);
    at += o.seasonal_q;
    c.mean = o.mean ? *at : 0.0;
    return c;
}

// The conditional sum of squares' objective: with the first p + sP values of x given and the
// shocks before them 0, n/2 log(sum e_t^2 / n) over the n shocks after them.
double conditional_objective(const std::vector<double>& x, const std::vector<double>& phi,
                             const std::vector<double>& theta)
{
    const std::size_t p = phi.size(), q = theta.size();
    // At least one value must remain after the p conditioning values, otherwise there is no shock
    // to sum.
    if (x.size() <= p)
        return not_a_number;
    std::vector<double> e(x.size(), 0.0);
    long double ss = 0;
    for (std::size_t t = p; t < x.size(); ++t) {
        double v = x[t];
        for (std::size_t i = 0; i < p; ++i)
            v -= phi[i] * x[t - 1 - i];
        // The bound j < t keeps the index of e from running below 0; entries before p are still
        // the zeros they were created with.
        for (std::size_t j = 0; j < q && j < t; ++j)
            v -= theta[j] * e[t - 1 - j];
        e[t] = v;
        ss += (long double)v * v;
    }
    const double n = double(x.size() - p);
    // A perfect fit would give log(0), so it returns the lowest finite double, which still
    // compares as the best value. A NaN sum fails both tests and comes back as not_a_number.
    if (!(ss > 0))
        return ss == 0 ? -std::numeric_limits<double>::max() : not_a_number;
    return 0.5 * n * std::log(double(ss) / n);
}

std::vector<double> centred(const std::vector<double>& w, double mean)
{
    std::vector<double> x(w);
    for (double& v : x)
        v -= mean;
    return x;
}

// The order matches the counts array in fit_arima, which indexes both with the same part number.
const char* const part_names[] = {"ar", "ma", "sar", "sma"};

} // namespace

// Counts neither the differencing orders nor the innovation variance; fit_arima adds one for the
// variance.
int arima_coefficient_count(const ArimaOrder& o)
{
    return o.p + o.q + o.seasonal_p + o.seasonal_q + (o.mean ? 1 : 0);
}

std::vector<double> difference_series(const std::vector<double>& y, int d, int seasonal_d,
                                      int period)
{
    std::vector<double> w(y);
    for (int k = 0; k < d && !w.empty(); ++k) {
        // Runs from the end so that w[t - 1] is still the undifferenced value when it is
        // subtracted. {1, 4, 9} becomes {1, 3, 5}, and dropping the first gives {3, 5}.
        for (std::size_t t = w.size() - 1; t > 0; --t)
            w[t] -= w[t - 1];
        w.erase(w.begin());
    }
    const std::size_t s = std::size_t(std::max(period, 1));
    for (int k = 0; k < seasonal_d; ++k) {
        // With no more than one period of values nothing would be left, so the result is empty,
        // and fit_arima reports that as too few observations.
        if (w.size() <= s)
            return {};
        for (std::size_t t = w.size() - 1; t >= s; --t)
            w[t] -= w[t - s];
        w.erase(w.begin(), w.begin() + std::ptrdiff_t(s));
    }
    return w;
}

// Multiplies the ordinary and the seasonal polynomial into one list of lag coefficients. With c =
// {0.5}, C = {0.4}, period 4 and sign 1, (1 - 0.5z)(1 - 0.4z^4) gives {0.5, 0, 0, 0.4, -0.2}; with
// sign -1 the last entry is +0.2.
std::vector<double> expand_polynomial(const std::vector<double>& c, const std::vector<double>& C,
                                      int period, int sign)
{
    const std::size_t s = std::size_t(std::max(period, 1));
    const std::size_t n = c.size() + (C.empty() ? 0 : s * C.size());
    // Both factors as 1 + b_1 z + ...: b = -c for the autoregressive side (sign 1).
    std::vector<double> product(n + 1, 0.0);
    std::vector<double> left(c.size() + 1, 0.0), right(s * C.size() + 1, 0.0);
    left[0] = right[0] = 1;
    for (std::size_t i = 0; i < c.size(); ++i)
        left[i + 1] = -sign * c[i];
    for (std::size_t j = 0; j < C.size(); ++j)
        right[s * (j + 1)] = -sign * C[j];
    for (std::size_t i = 0; i < left.size(); ++i)
        for (std::size_t j = 0; j < right.size(); ++j)
            product[i + j] += left[i] * right[j];
    std::vector<double> a(n);
    // Drops the leading 1 and turns the signs back, so the result follows the same convention as c
    // and C.
    for (std::size_t k = 0; k < n; ++k)
        a[k] = -sign * product[k + 1];
    return a;
}

namespace {

// The autocovariances in long double (see arma_autocovariances); empty when not stationary.
std::vector<long double> autocovariances(const std::vector<double>& phi,
                                         const std::vector<double>& theta, std::size_t lags)
{
    const std::size_t p = phi.size(), q = theta.size();
    std::vector<double> r;
    // Only the verdict is used here, not r. Testing before the linear system is built keeps a unit
    // root, which would make it singular, out of the solve.
    if (!partial_autocorrelations(phi, r))
        return {};
    // psi weights to lag q, and c_k = sum_(j = k .. q) theta_j psi_(j-k), theta_0 = 1.
    std::vector<long double> psi(q + 1, 0.0L), th(q + 1, 1.0L);
    for (std::size_t j = 1; j <= q; ++j)
        th[j] = theta[j - 1];
    // The weights of the process written as an infinite moving average, by psi_j = theta_j + sum
    // phi_i psi_(j-i). Only lags up to q are needed, because c_k is zero beyond q.
    for (std::size_t j = 0; j <= q; ++j) {
        long double v = th[j];
        for (std::size_t i = 1; i <= std::min(j, p); ++i)
            v += phi[i - 1] * psi[j - i];
        psi[j] = v;
    }
    // The system below needs lags 0 to p even when fewer are requested; the surplus is cut off at
    // the end.
    const std::size_t count = std::max(lags, p) + 1;
    std::vector<long double> c(count, 0.0L);
    for (std::size_t k = 0; k <= q && k < count; ++k) {
        long double v = 0;
        for (std::size_t j = k; j <= q; ++j)
            v += th[j] * psi[j - k];
        c[k] = v;
    }
    std::vector<long double> gamma(count, 0.0L);
    if (p == 0) {
        gamma = c;
    } else {
        // gamma(k) - sum_i phi_i gamma(|k - i|) = c_k for k = 0 .. p, solved in long double:
        // near the edge of stationarity the system is ill-conditioned (about 1 / (1 - |r|)).
        using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
        using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
        const auto size = static_cast<Eigen::Index>(p + 1);
        Matrix a = Matrix::Zero(size, size);
        Vector b(size);
        for (std::size_t k = 0; k <= p; ++k) {
            a(Eigen::Index(k), Eigen::Index(k)) += 1;
            // Lags k - i and i - k share one unknown, so a column can be hit twice in a row and
            // the entries must accumulate. For phi = {0.5} the system is g0 - 0.5 g1 = 1 and g1 -
            // 0.5 g0 = 0, giving g0 = 1.333 and g1 = 0.667.
            for (std::size_t i = 1; i <= p; ++i) {
                const std::size_t l = k > i ? k - i : i - k;
                a(Eigen::Index(k), Eigen::Index(l)) -= phi[i - 1];
            }
            b(Eigen::Index(k)) = c[k];
        }
        const Vector g = a.partialPivLu().solve(b);
        for (std::size_t k = 0; k <= p; ++k)
            gamma[k] = g(Eigen::Index(k));
        // Past lag p the same equation gives each covariance directly from the p before it, so
        // lags are filled in ascending order.
        for (std::size_t k = p + 1; k < count; ++k) {
            long double v = c[k];
            for (std::size_t i = 1; i <= p; ++i)
                v += phi[i - 1] * gamma[k - i];
            gamma[k] = v;
        }
    }
    // Rounding close to the edge can spoil the solve. A variance that is not positive and finite
    // is reported like a non-stationary input, by an empty result.
    if (!(gamma[0] > 0) || !std::isfinite(gamma[0]))
        return {};
    gamma.resize(lags + 1);
    return gamma;
}

} // namespace

// Returns lags + 1 values for an innovation variance of 1, computed in long double and narrowed at
// the end. The result is empty when phi is not stationary.
std::vector<double> arma_autocovariances(const std::vector<double>& phi,
                                         const std::vector<double>& theta, std::size_t lags)
{
    const std::vector<long double> g = autocovariances(phi, theta, lags);
    return std::vector<double>(g.begin(), g.end());
}

namespace {

// The innovations recursion of the transformed process: row n holds theta_(n, 1 .. width), v_n
// the variance of the n-th one-step error relative to sigma^2. Rows are kept for the last
// width + 1 values of n; once two successive rows and variances agree to 1e-17 the recursion has
// converged and its last row stands for every later one. It runs in long double: near the edge
// of stationarity the first variances are large and the recursion takes them apart.
class InnovationsRecursion {
  public:
    // Set as the last act of the constructor. While it is false the row storage has not been
    // allocated, so step and row must not be called.
    bool ok = false;

    InnovationsRecursion(const std::vector<double>& phi, const std::vector<double>& theta)
        : p_(phi.size()), q_(theta.size()), m_(std::max(p_, q_)),
          width_(std::max<std::size_t>(m_, 1)), ring_(width_ + 1)
    {
        // The mixed covariances combine gamma up to lag m + p. Entries of mixed_ beyond that stay
        // 0, which is exact: the autoregressive combination vanishes past lag q.
        gamma_ = autocovariances(phi, theta, m_ + p_);
        if (gamma_.empty())
            return;
        std::vector<long double> th(q_ + 1, 1.0L);
        for (std::size_t j = 1; j <= q_; ++j)
            th[j] = theta[j - 1];
        // The covariances of the transformed process by lag: within the first m values (gamma),
        // across the m-th (mixed) and after it (the moving average's own).
        mixed_.assign(2 * m_ + 1, 0.0L);
        for (std::size_t d = 0; d < gamma_.size() && d <= 2 * m_ && m_ > 0; ++d) {
            long double v = gamma_[d];
            for (std::size_t r = 1; r <= p_; ++r)
                v -= phi[r - 1] * gamma_[r > d ? r - d : d - r];
            mixed_[d] = v;
        }
        // For theta = {0.5} this gives {1.25, 0.5}: 1 + 0.5^2 at lag 0 and 0.5 at lag 1.
        moving_.assign(q_ + 1, 0.0L);
        for (std::size_t d = 0; d <= q_; ++d) {
            long double v = 0;
            for (std::size_t r = 0; r + d <= q_; ++r)
                v += th[r] * th[r + d];
            moving_[d] = v;
        }
        rows_.assign(ring_ * width_, 0.0L);
        v_.assign(ring_, 0.0L);
        scratch_.assign(ring_, 0.0L);
        ok = true;
    }

    std::size_t m() const { return m_; }

    // Element j - 1 holds theta_(n, j). The pointer refers to a ring slot that a later step
    // overwrites, so it must be used before the recursion has moved ring_ steps on.
    const long double* row(std::size_t n) const { return rows_.data() + (n % ring_) * width_; }

    long double variance(std::size_t n) const { return v_[n % ring_]; }

    // Computes row n and v_n (n = 0, 1, ... in turn); false when v_n is not positive.
    bool step(std::size_t n, std::vector<double>& v)
    {
        long double* tn = rows_.data() + (n % ring_) * width_;
        // The caller's v keeps the whole history of variances in double, while v_ holds only the
        // recent ones in long double.
        if (v.size() <= n)
            v.resize(n + 1);
        // From n = m on, covariances reach back only q lags, so the row has at most q nonzero
        // entries and the work per step stops growing with n. With p = 0, q = 1 and n = 5 only k =
        // 4 is visited.
        const std::size_t start = n >= m_ && n > q_ ? n - q_ : 0;
        long double vn;
        if (n == 0) {
            vn = kappa(1, 1);
        } else if (frozen_) {
            const long double* previous = row(n - 1);
            std::copy(previous, previous + width_, tn);
            vn = variance(n - 1);
        } else {
            // The slot still holds an older row, and the loop below writes only lags 1 to n -
            // start.
            std::fill(tn, tn + width_, 0.0L);
            // weighted[j - start] = theta_(n, n - j) v_j, once theta_(n, n - j) is known; the
            // sums run on two accumulators, which halves their chain of dependent additions.
            long double* weighted = scratch_.data();
            // k must ascend, as each coefficient uses the weighted ones before it. For an MA(1)
            // with 0.5, v_0 = 1.25, theta_(1,1) = 0.5 / 1.25 = 0.4 and v_1 = 1.25 - 0.4 * 0.5 =
            // 1.05.
            for (std::size_t k = start; k < n; ++k) {
                const long double* tk = row(k);
                long double s0 = kappa(n + 1, k + 1), s1 = 0;
                std::size_t j = start;
                for (; j + 1 < k; j += 2) {
                    s0 -= tk[k - j - 1] * weighted[j - start];
                    s1 -= tk[k - j - 2] * weighted[j + 1 - start];
                }
                if (j < k)
                    s0 -= tk[k - j - 1] * weighted[j - start];
                const long double vk = variance(k);
                tn[n - k - 1] = (s0 + s1) / vk;
                weighted[k - start] = tn[n - k - 1] * vk;
            }
            // v_n is the variance of the transformed value less what the earlier errors explain,
            // the sum of theta_(n, n - j)^2 v_j.
            long double s0 = kappa(n + 1, n + 1), s1 = 0;
            std::size_t j = start;
            for (; j + 1 < n; j += 2) {
                s0 -= tn[n - j - 1] * weighted[j - start];
                s1 -= tn[n - j - 2] * weighted[j + 1 - start];
            }
            if (j < n)
                s0 -= tn[n - j - 1] * weighted[j - start];
            vn = s0 + s1;
            // Only from here do both compared rows rest solely on the moving average covariances,
            // which depend on the lag alone. An earlier agreement could be a coincidence of the
            // first m values.
            if (n > m_ + q_ + 1) {
                const long double* previous = row(n - 1);
                long double change = std::fabs(vn - variance(n - 1));
                for (std::size_t j = 0; j < width_; ++j)
                    change = std::max(change, std::fabs(tn[j] - previous[j]));
                // Once set it is not cleared, so one object serves a single pass that starts at n
                // = 0.
                frozen_ = change < 1e-17L;
            }
        }
        v_[n % ring_] = vn;
        v[n] = double(vn);
        return vn > 0 && std::isfinite(vn);
    }

  private:
    // Covariance of transformed values i and j. Both within the first m: the process itself. One
    // on each side of m: the mixed form, which is 0 once i exceeds 2m. Both after: the moving
    // average, 0 beyond lag q.
    long double kappa(std::size_t i, std::size_t j) const // 1-based, i >= j
    {
        const std::size_t d = i - j;
        if (i <= m_)
            return gamma_[d];
        if (j <= m_)
            return i <= 2 * m_ ? mixed_[d] : 0.0L;
        return d <= q_ ? moving_[d] : 0.0L;
    }

    // The constructor's initialisers build on one another, and members are initialised in the
    // order declared, so p_, q_, m_, width_ and ring_ must keep this order.
    std::size_t p_, q_, m_, width_, ring_;
    std::vector<long double> gamma_, mixed_, moving_, rows_, v_, scratch_;
    bool frozen_ = false;
};

} // namespace

ArmaLikelihood arma_likelihood(const std::vector<double>& x, const std::vector<double>& phi,
                               const std::vector<double>& theta, bool keep_innovations)
{
    // The early returns below leave ok as it was constructed; callers test it before they use the
    // figures.
    ArmaLikelihood out;
    const std::size_t n_values = x.size();
    const std::size_t p = phi.size(), q = theta.size();
    if (n_values == 0)
        return out;
    InnovationsRecursion recursion(phi, theta);
    if (!recursion.ok)
        return out;
    const std::size_t m = recursion.m();
    std::vector<double> v, u(n_values);
    v.reserve(n_values);
    long double ss = 0, log_r = 0;
    for (std::size_t n = 0; n < n_values; ++n) {
        if (!recursion.step(n, v))
            return out;
        const long double* tn = recursion.row(n);
        long double prediction = 0;
        // The first m values are not transformed and are predicted from past errors alone. After
        // them the autoregressive part is applied to the observed x directly, and only q error
        // terms remain; n >= m >= p keeps x[n - i] in range.
        if (n < m) {
            for (std::size_t j = 1; j <= n; ++j)
                prediction += tn[j - 1] * u[n - j];
        } else {
            for (std::size_t i = 1; i <= p; ++i)
                prediction += phi[i - 1] * x[n - i];
            for (std::size_t j = 1; j <= q && j <= n; ++j)
                prediction += tn[j - 1] * u[n - j];
        }
        const long double error = x[n] - prediction;
        u[n] = double(error);
        // Each squared error is weighed by its own relative variance, which is large for the first
        // values of a nearly non-stationary process. The logs of these variances add up to the log
        // determinant.
        ss += error * error / recursion.variance(n);
        log_r += std::log(recursion.variance(n));
    }
    out.sum_squares = double(ss);
    out.sum_log_r = double(log_r);
    const double nn = double(n_values);
    // This is the variance that maximises the likelihood for the given phi and theta, so it need
    // not be searched.
    out.sigma2 = out.sum_squares / nn;
    // A series that is predicted exactly, such as one of zeros, has no finite log likelihood and
    // leaves here before ok is set.
    if (!(out.sigma2 > 0) || !std::isfinite(out.sigma2))
        return out;
    // With sigma2 at its maximiser the weighted sum of squares over sigma2 equals n, which is the
    // + 1 inside the bracket.
    out.log_likelihood =
        -0.5 * nn * (std::log(2 * std::numbers::pi * out.sigma2) + 1) - 0.5 * out.sum_log_r;
    out.ok = std::isfinite(out.log_likelihood);
    if (keep_innovations) {
        out.innovations = std::move(u);
        out.variances = std::move(v);
    }
    return out;
}

ArmaForecastRows arma_forecast_rows(const std::vector<double>& phi,
                                    const std::vector<double>& theta, std::size_t first,
                                    std::size_t count)
{
    ArmaForecastRows out;
    InnovationsRecursion recursion(phi, theta);
    if (!recursion.ok)
        return out;
    const std::size_t width = std::max<std::size_t>(recursion.m(), 1);
    std::vector<double> v;
    // The recursion has to start at 0 even though only rows from first on are kept, since each row
    // is built from earlier ones.
    for (std::size_t n = 0; n < first + count; ++n) {
        if (!recursion.step(n, v))
            return out;
        if (n >= first) {
            const long double* tn = recursion.row(n);
            std::vector<double> r(tn, tn + width);
            // Beyond m the rows end at lag q; lags up to n are all there is.
            r.resize(std::min(width, n));
            out.theta.push_back(std::move(r));
            out.v.push_back(v[n]);
        }
    }
    // Reached only if each step succeeded. After a failure theta and v may hold the rows computed
    // so far.
    out.ok = true;
    return out;
}

// Takes the already differenced series. It returns NaN for a non-stationary autoregression or a
// degenerate variance, which the search and the numerical Hessian in fit_arima both rely on.
double arima_log_likelihood(const std::vector<double>& w, const ArimaOrder& order,
                            const ArimaCoefficients& c)
{
    const std::vector<double> phi = expand_polynomial(c.ar, c.sar, order.period, 1);
    const std::vector<double> theta = expand_polynomial(c.ma, c.sma, order.period, -1);
    const ArmaLikelihood l =
        arma_likelihood(centred(w, order.mean ? c.mean : 0.0), phi, theta, false);
    return l.ok ? l.log_likelihood : not_a_number;
}

// Two periods of lags, or 10 without a season, but at most a fifth of the sample: n = 40 with
// period 12 gives min(24, 8) = 8. Fewer than 5 values give 0, for which no test is computed.
int arima_ljung_box_lag(std::size_t n, int period)
{
    const int most = period > 1 ? 2 * period : 10;
    return int(std::min<std::size_t>(std::size_t(most), n / 5));
}

ArimaFit fit_arima(const std::vector<double>& y, const ArimaOrder& order_in)
{
    ArimaFit fit;
    ArimaOrder order = order_in;
    // Without a real season the seasonal orders are cleared first, so that the counts, the names
    // and the layout below agree on the model fitted.
    if (order.period <= 1) {
        order.period = 0;
        order.seasonal_p = order.seasonal_d = order.seasonal_q = 0;
    }
    fit.order = order;
    fit.length = y.size();
    for (double v : y)
        if (!std::isfinite(v)) {
            fit.outcome = ArimaOutcome::not_finite;
            return fit;
        }
    const std::size_t s = std::size_t(std::max(order.period, 1));
    const std::size_t p_full = std::size_t(order.p) + s * std::size_t(order.seasonal_p);
    const std::size_t q_full = std::size_t(order.q) + s * std::size_t(order.seasonal_q);
    // One more than the coefficients, for the innovation variance; the information criteria use
    // the same k.
    const std::size_t k = std::size_t(arima_coefficient_count(order)) + 1;
    // The sample must outlast the longest lag and leave spare values beyond the parameters. With p
    // = q = 1, a seasonal moving average of order 1 at period 12 and a mean: max(13 + 1, 5 + 2, 3)
    // = 14.
    fit.needed = std::max({std::max(p_full, q_full) + 1, k + 2, std::size_t(3)});
    fit.w = difference_series(y, order.d, order.seasonal_d, order.period);
    fit.observations = fit.w.size();
    if (fit.w.size() < fit.needed) {
        fit.outcome = ArimaOutcome::too_few_observations;
        return fit;
    }
    const std::vector<double>& w = fit.w;
    const double n = double(w.size());

    Layout layout;
    layout.order = order;
    layout.centre = order.mean ? mean_of(w) : 0.0;
    const double sd = sd_of(w, layout.centre);
    // Measuring the mean in units of about its sampling error gives its coordinate a scale
    // comparable to the others, whatever the units of the data.
    layout.unit = sd > 0 ? sd / std::sqrt(n) : 1.0;

    // Conditional least squares for the starting point, the mean at the sample mean.
    const std::vector<double> x_centre = centred(w, layout.centre);
    std::vector<double> u0(layout.size(), 0.0);
    // The centre has already been subtracted from x_centre, so the mean in c plays no part here.
    const auto css = [&](const std::vector<double>& u) {
        const ArimaCoefficients c = layout.coefficients(u);
        return conditional_objective(x_centre, expand_polynomial(c.ar, c.sar, order.period, 1),
                                     expand_polynomial(c.ma, c.sma, order.period, -1));
    };
    // Skipped when there is nothing but a mean to estimate; the zero vector then already stands
    // for the sample mean.
    if (u0.size() > (order.mean ? 1u : 0u)) {
        std::vector<double> a(u0.begin(), u0.end() - (order.mean ? 1 : 0));
        const auto css_arma = [&](const std::vector<double>& part) {
            std::vector<double> full = part;
            if (order.mean)
                full.push_back(0.0);
            return css(full);
        };
        const MinimiseResult start = minimise_bfgs(css_arma, a, {}, 1e-6, 200);
        if (std::isfinite(start.value))
            std::copy(start.x.begin(), start.x.end(), u0.begin());
        // Back into the transformed space with every partial autocorrelation off the edge.
        u0 = layout.transformed(layout.coefficients(u0));
    }

    // The sign is turned because the search minimises. NaN tells it that the likelihood cannot be
    // computed at that point.
    const auto objective = [&](const std::vector<double>& u) {
        const double l = arima_log_likelihood(w, order, layout.coefficients(u));
        return std::isfinite(l) ? -l : not_a_number;
    };
    // Every partial autocorrelation within the edge, the mean free.
    const std::vector<double> bounds(layout.size() - (order.mean ? 1 : 0), edge_u);
    MinimiseResult best = minimise_bfgs(objective, u0, bounds, 1e-8, 400);
    // A slow end (a long flat valley): Newton steps on the Hessian, then the search again.
    for (int restart = 0; restart < 2 && std::isfinite(best.value) && !best.converged; ++restart) {
        best = polish_newton(objective, std::move(best), bounds, 1e-8, 20);
        if (!best.converged) {
            MinimiseResult again = minimise_bfgs(objective, best.x, bounds, 1e-8, 400);
            // The new search replaces the polished point only if it is no worse, so a restart
            // cannot lose ground.
            if (std::isfinite(again.value) && again.value <= best.value)
                best = std::move(again);
        }
    }
    // Towards the edge the likelihood flattens in u, and the search may stop short of an optimum
    // on the edge itself (a moving average with a unit root): a partial autocorrelation beyond
    // 0.999 is tried on the edge, and kept there when that raises the likelihood.
    for (std::size_t i = 0; i < bounds.size() && best.converged; ++i) {
        // tanh(4) is about 0.9993. Coordinates below that are left alone, and those already on the
        // edge need no trial.
        if (std::fabs(best.x[i]) < 4 || std::fabs(best.x[i]) >= edge_u)
            continue;
        std::vector<double> on_edge = best.x;
        on_edge[i] = std::copysign(edge_u, best.x[i]);
        if (!(objective(on_edge) < best.value))
            continue;
        // The other coordinates were optimal for the old position, so they are searched again from
        // the edge. The result is accepted only if it converged and is strictly better.
        MinimiseResult again = minimise_bfgs(objective, on_edge, bounds, 1e-8, 400);
        if (!again.converged && std::isfinite(again.value))
            again = polish_newton(objective, std::move(again), bounds, 1e-8, 20);
        if (again.converged && again.value < best.value)
            best = std::move(again);
    }
    if (!std::isfinite(best.value) || !best.converged) {
        fit.outcome = ArimaOutcome::not_fitted;
        fit.iterations = best.iterations;
        // The gradient is reported relative to the size of the objective, with a floor of 1: a
        // gradient of 1e-6 at a value of 200 is reported as 5e-9.
        fit.gradient = std::isfinite(best.value)
                           ? best.gradient / std::max(1.0, std::fabs(best.value))
                           : not_a_number;
        return fit;
    }
    fit.iterations = best.iterations;
    fit.gradient = best.gradient / std::max(1.0, std::fabs(best.value));
    fit.coefficients = layout.coefficients(best.x);
    {
        // at runs on across the four parts and so follows the layout's order. Each part is listed
        // at most once, however many of its coefficients reach the edge.
        std::size_t at = 0;
        const int counts[] = {order.p, order.q, order.seasonal_p, order.seasonal_q};
        for (int part = 0; part < 4; ++part) {
            bool edge_reached = false;
            for (int i = 0; i < counts[part]; ++i, ++at)
                edge_reached = edge_reached || std::fabs(best.x[at]) >= edge_u * (1 - 1e-9);
            if (edge_reached) {
                fit.on_boundary = true;
                fit.boundary_parts.push_back(part_names[part]);
            }
        }
    }

    // The estimates, named, and the observed information in their own coordinates.
    const auto add_names = [&](const char* name, int count) {
        for (int i = 1; i <= count; ++i)
            fit.names.push_back(std::string(name) + std::to_string(i));
    };
    add_names("ar", order.p);
    add_names("ma", order.q);
    add_names("sar", order.seasonal_p);
    add_names("sma", order.seasonal_q);
    if (order.mean)
        fit.names.push_back("mean");
    fit.estimates = flat_estimates(fit.coefficients, order.mean);
    const std::size_t np = fit.estimates.size();
    // Here the coefficients vary in their natural units without tanh, so that the standard errors
    // apply to the reported estimates. A step can therefore leave the stationary region and return
    // NaN.
    const auto loglik = [&](const std::vector<double>& b) {
        return arima_log_likelihood(w, order, from_flat(b, order));
    };
    std::vector<double> steps(np, 1e-4);
    // The mean carries the units of the data, so its step is scaled: a mean of 1000 with a smaller
    // spread is moved by 0.1.
    if (order.mean)
        steps[np - 1] = 1e-4 * std::max(std::fabs(fit.coefficients.mean), sd > 0 ? sd : 1.0);
    const double centre_value = loglik(fit.estimates);
    Eigen::MatrixXd information(static_cast<Eigen::Index>(np), static_cast<Eigen::Index>(np));
    bool defined = std::isfinite(centre_value);
    std::vector<double> b = fit.estimates;
    for (std::size_t i = 0; i < np && defined; ++i) {
        for (std::size_t j = i; j < np && defined; ++j) {
            double value;
            if (i == j) {
                b[i] = fit.estimates[i] + steps[i];
                const double up = loglik(b);
                b[i] = fit.estimates[i] - steps[i];
                const double down = loglik(b);
                b[i] = fit.estimates[i];
                // The negated second difference of the log likelihood, the diagonal of the
                // observed information.
                value = -(up - 2 * centre_value + down) / (steps[i] * steps[i]);
            } else {
                // The mixed derivative from the four corners (+,+), (+,-), (-,+) and (-,-), each
                // weighted by the product of its signs. b is put back afterwards, since the next
                // entry starts from the estimates.
                double sum = 0;
                for (int si : {1, -1})
                    for (int sj : {1, -1}) {
                        b[i] = fit.estimates[i] + si * steps[i];
                        b[j] = fit.estimates[j] + sj * steps[j];
                        sum += si * sj * loglik(b);
                    }
                b[i] = fit.estimates[i];
                b[j] = fit.estimates[j];
                value = -sum / (4 * steps[i] * steps[j]);
            }
            // One undefined entry ends both loops, and the standard errors all stay NaN rather
            // than come from a partly filled matrix.
            defined = std::isfinite(value);
            information(Eigen::Index(i), Eigen::Index(j)) = value;
            information(Eigen::Index(j), Eigen::Index(i)) = value;
        }
    }
    fit.standard_errors.assign(np, not_a_number);
    if (defined && np > 0) {
        // The factorisation fails when the information is not positive definite. There is then no
        // covariance to read and the standard errors remain NaN.
        const Eigen::LLT<Eigen::MatrixXd> llt(information);
        if (llt.info() == Eigen::Success) {
            const Eigen::MatrixXd covariance =
                llt.solve(Eigen::MatrixXd::Identity(Eigen::Index(np), Eigen::Index(np)));
            for (std::size_t i = 0; i < np; ++i) {
                const double v = covariance(Eigen::Index(i), Eigen::Index(i));
                fit.standard_errors[i] = v > 0 ? std::sqrt(v) : not_a_number;
            }
        }
    }
    for (std::size_t i = 0; i < np; ++i) {
        // A NaN standard error carries over into z and then into the p value. The latter is the
        // two-sided normal tail, about 0.05 at |z| = 1.96.
        const double z = fit.estimates[i] / fit.standard_errors[i];
        fit.z.push_back(z);
        fit.p_values.push_back(std::isfinite(z) ? std::erfc(std::fabs(z) / std::sqrt(2.0))
                                                : not_a_number);
    }

    // The likelihood, the residuals and the criteria at the optimum.
    const std::vector<double> phi =
        expand_polynomial(fit.coefficients.ar, fit.coefficients.sar, order.period, 1);
    const std::vector<double> theta =
        expand_polynomial(fit.coefficients.ma, fit.coefficients.sma, order.period, -1);
    // The mean is 0 when the model has none, so centring needs no case of its own. Innovations and
    // variances are kept for the residuals.
    ArmaLikelihood l = arma_likelihood(centred(w, fit.coefficients.mean), phi, theta, true);
    if (!l.ok) {
        fit.outcome = ArimaOutcome::not_fitted;
        return fit;
    }
    fit.sigma2 = l.sigma2;
    fit.log_likelihood = l.log_likelihood;
    const double kk = double(k);
    // The likelihood is that of the differenced series, so the criteria compare only models with
    // the same differencing.
    fit.aic = -2 * fit.log_likelihood + 2 * kk;
    // The correction needs n > k + 1. With n = 20 and k = 3 it adds 24 / 16 = 1.5.
    fit.aicc = n - kk - 1 > 0 ? fit.aic + 2 * kk * (kk + 1) / (n - kk - 1) : not_a_number;
    fit.bic = -2 * fit.log_likelihood + kk * std::log(n);
    fit.residuals.resize(w.size());
    // Scaled by the relative variance only, so the residuals share the variance sigma2 rather than
    // 1. This must come before the two vectors are moved into fit.
    for (std::size_t t = 0; t < w.size(); ++t)
        fit.residuals[t] = l.innovations[t] / std::sqrt(l.variances[t]);
    fit.innovations = std::move(l.innovations);
    fit.variances = std::move(l.variances);

    // Ljung-Box of the residuals about their mean.
    fit.ljung_box_lag = arima_ljung_box_lag(w.size(), order.period);
    // Only the ARMA coefficients cost degrees of freedom, not the mean. With 30 values, no season,
    // p = 2 and q = 1: 6 lags less 3 leave 3. The result can be 0 or less, and then there is no p
    // value.
    fit.ljung_box_df =
        fit.ljung_box_lag - (order.p + order.q + order.seasonal_p + order.seasonal_q);
    {
        const double rm = mean_of(fit.residuals);
        long double c0 = 0;
        for (double e : fit.residuals)
            c0 += (long double)(e - rm) * (e - rm);
        long double q = 0;
        for (int lag = 1; lag <= fit.ljung_box_lag; ++lag) {
            long double c = 0;
            for (std::size_t t = std::size_t(lag); t < w.size(); ++t)
                c += (long double)(fit.residuals[t] - rm) *
                     (fit.residuals[t - std::size_t(lag)] - rm);
            // Residuals without spread would divide by zero; their autocorrelation is taken as 0.
            const long double r = c0 > 0 ? c / c0 : 0;
            q += r * r / (n - lag);
        }
        // Q = n (n + 2) sum r_k^2 / (n - k). Its p value below is the upper tail of the
        // chi-squared distribution.
        fit.ljung_box_q = fit.ljung_box_lag > 0 ? double(n * (n + 2) * q) : not_a_number;
        fit.ljung_box_p_value =
            fit.ljung_box_df > 0 && std::isfinite(fit.ljung_box_q)
                ? boost::math::cdf(boost::math::complement(
                      boost::math::chi_squared_distribution<double>(fit.ljung_box_df),
                      fit.ljung_box_q))
                : not_a_number;
    }
    fit.outcome = ArimaOutcome::fitted;
    return fit;
}

} // namespace quilmor
