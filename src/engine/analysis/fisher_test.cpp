// The tails of Fisher's statistic of the dominant wave.
//
// upper(g) = sum_{j >= 1, j g < 1} (-1)^(j-1) T_j with T_j = C(m, j) (1 - j g)^(m-1). Each T_j is
// formed in long double through its logarithm: log C(m, j) built up term by term as the sum of
// log((m - j + 1) / j), which stays exact to a few units of the last place where lgamma(m + 1)
// (about 7e7 at m = 5e6) would leave only eight correct digits, plus (m - 1) log1p(-j g). Both
// logarithms are concave in j, so the terms rise to one peak and then only fall; once past the
// peak, the rest of the alternating sum is smaller than the first term left out, and the sum stops
// when that term is below 1e-22 of the sum. For a dominant wave (small p) the first terms decide
// the sum and nothing cancels.
//
// Where the terms grow far beyond the sum (p near 1: a flat periodogram, or g near 1/m) the
// alternating sum would cancel its digits away, and the lower tail P(G <= g) is computed instead,
// by a sum of positive terms only. With t = 1/g, P(G <= g) = A_m(t) = (m - 1)! M_m(t) / t^(m-1),
// M_m the density of the sum of m uniforms on [0, 1] (the cardinal B-spline of order m), whose
// recursion M_k(s) = (s M_(k-1)(s) + (k - s) M_(k-1)(s - 1)) / (k - 1) becomes
//     A_k(s) = A_(k-1)(s) + (k - s) / s ((s - 1) / s)^(k-2) A_(k-1)(s - 1),  A_k(s) = 1 for s <= 1,
// which adds only terms >= 0: m floor(t) steps. For large m that is too many, and M_m(t) is taken
// by exponential tilting: for any theta, M_m(t) = exp(m K(theta) - theta t) h(t) with K the
// cumulant function of a uniform and h the density at t of the sum of m tilted uniforms, which is
// computed by the trapezoidal rule on its Fourier integral (a smooth, nearly Gaussian integrand,
// so a few hundred points give it to rounding) with theta chosen so that t is the tilted mean.
// The large terms of log A_m cancel in closed form (Stirling's series for log (m - 1)!), leaving
// m D with D = log1p(-e^theta) + (y - log1p(y)), y = -theta t / m - 1, each part computed
// without cancellation.
#include "analysis/fisher_test.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace quilmor {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Terms larger than this times the sum leave fewer than 16 of long double's 19 digits.
constexpr long double cancellation_limit = 1e3L;

// The recursion is used up to this many steps; the inversion needs m of a few thousand.
constexpr double recursion_steps_limit = 4e7;
constexpr std::int64_t inversion_from = 4096;

// The number of j >= 1 with j g < 1.
std::int64_t nonzero_terms(double g)
{
    auto j = static_cast<std::int64_t>(std::floor(1 / g));
    while (j > 0 && static_cast<long double>(j) * g >= 1)
        --j;
    while (static_cast<long double>(j + 1) * g < 1)
        ++j;
    return j;
}

// x - log1p(x) for x > -1, without cancellation near 0.
double minus_log1p_excess(double x)
{
    if (std::fabs(x) < 0.1) {
        // x^2/2 - x^3/3 + x^4/4 - ...
        double sum = 0;
        double power = x * x;
        for (int k = 2; k < 40; ++k) {
            const double term = power / k;
            sum += (k % 2 == 0) ? term : -term;
            if (std::fabs(term) < 1e-18 * std::fabs(sum))
                break;
            power *= x;
        }
        return sum;
    }
    return x - std::log1p(x);
}

} // namespace

double fisher_lower_tail_by_recursion(std::int64_t m, double g)
{
    const long double t = 1.0L / g;
    // The points s_i = t - i above 1; below them A is 1.
    std::int64_t points = 0;
    while (t - static_cast<long double>(points) > 1)
        ++points;
    if (points == 0)
        return 1;
    std::vector<long double> a(static_cast<std::size_t>(points), 0.0L); // A_1(s) = 0 for s > 1
    std::vector<long double> power(static_cast<std::size_t>(points), 1.0L);
    std::vector<long double> ratio(static_cast<std::size_t>(points));
    std::vector<long double> s(static_cast<std::size_t>(points));
    for (std::int64_t i = 0; i < points; ++i) {
        s[static_cast<std::size_t>(i)] = t - static_cast<long double>(i);
        ratio[static_cast<std::size_t>(i)] =
            (s[static_cast<std::size_t>(i)] - 1) / s[static_cast<std::size_t>(i)];
    }
    for (std::int64_t k = 2; k <= m; ++k) {
        const auto kk = static_cast<long double>(k);
        for (std::size_t i = 0; i < a.size(); ++i) {
            const long double below = i + 1 < a.size() ? a[i + 1] : 1.0L;
            const long double coefficient = (kk - s[i]) / s[i];
            if (coefficient > 0)
                a[i] += coefficient * power[i] * below;
            power[i] *= ratio[i];
        }
    }
    return static_cast<double>(std::clamp(a[0], 0.0L, 1.0L));
}

double fisher_lower_tail_by_inversion(std::int64_t m, double g)
{
    const double md = static_cast<double>(m);
    const double t = 1 / g;
    const double a = t / md; // the mean of the tilted uniform
    // A_m falls with t; at a = 0.45 it is below exp(-0.2 m), nothing in a double for such m.
    if (a >= 0.45)
        return 0;
    // theta = -u with 1/u - 1/expm1(u) = a; the left side falls from 1/2 to 0, and is below 1/u.
    double lo = 0, hi = 1 / a;
    double u = std::min(1 / a, std::max(12 * (0.5 - a), 0.5));
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double f = 1 / u - 1 / std::expm1(u) - a;
        if (f > 0)
            lo = u;
        else
            hi = u;
        const double e = std::exp(-u);
        const double slope = -(1 / (u * u) - e / ((1 - e) * (1 - e)));
        double next = u - f / slope;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (std::fabs(next - u) <= 1e-16 * u) {
            u = next;
            break;
        }
        u = next;
    }
    const double theta = -u;
    const double e = std::exp(theta);
    const double y = std::fma(u, a, -1);
    const double d = std::log1p(-e) + minus_log1p_excess(y);
    const double variance = 1 / (u * u) - e / ((1 - e) * (1 - e));
    const double sigma = std::sqrt(variance);
    const double scale = 1 / (sigma * std::sqrt(md));

    // h's integral in v = w / scale: sqrt(2 / pi) times the integral over v >= 0 of
    // Re(phi(w)^m exp(-i w t)), phi the tilted uniform's characteristic function.
    const double em1 = std::expm1(theta);
    const auto integrand = [&](double v) {
        const double w = v * scale;
        const double half = std::sin(0.5 * w);
        const std::complex<double> top(em1 * std::cos(w) - 2 * half * half, e * std::sin(w));
        const std::complex<double> log_phi =
            std::log(top / em1) - std::log(std::complex<double>(1, -w / u));
        const std::complex<double> exponent = md * log_phi - std::complex<double>(0, w * t);
        return std::exp(exponent.real()) * std::cos(exponent.imag());
    };
    constexpr double step = 0.125;
    double sum = 0.5;
    for (int k = 1; k < 1000; ++k) {
        const double v = k * step;
        const double f = integrand(v);
        sum += f;
        if (v > 8 && std::fabs(f) < 1e-30)
            break;
    }
    const double integral = std::sqrt(2 / std::numbers::pi) * step * sum;
    if (!(integral > 0))
        return 0;
    const double stirling = 1 / (12 * md) - 1 / (360 * md * md * md);
    const double log_q = stirling + std::log(a / sigma) + md * d + std::log(integral);
    return std::min(1.0, std::exp(log_q));
}

FisherTails fisher_g_tails(std::int64_t m, double g)
{
    if (m < 1 || std::isnan(g))
        return {not_a_number, not_a_number};
    // The largest share is never below the mean share 1/m.
    if (g * static_cast<long double>(m) <= 1)
        return {1, 0};
    if (g >= 1)
        return m == 1 ? FisherTails{1, 0} : FisherTails{0, 1};

    const std::int64_t terms = nonzero_terms(g);
    const long double gl = g;
    const auto ml = static_cast<long double>(m);
    long double log_choose = 0;
    long double sum = 0;
    long double largest = 0;
    long double previous = 0;
    bool cancels = false;
    for (std::int64_t j = 1; j <= terms; ++j) {
        const auto jl = static_cast<long double>(j);
        log_choose += std::log((ml - jl + 1) / jl);
        const long double term = std::exp(log_choose + (ml - 1) * std::log1p(-jl * gl));
        largest = std::max(largest, term);
        if (term > cancellation_limit) {
            cancels = true;
            break;
        }
        sum += (j % 2 == 1) ? term : -term;
        if (j > 1 && term <= previous && term <= 1e-22L * std::fabs(sum))
            break;
        previous = term;
    }
    if (!cancels && largest <= cancellation_limit * std::fabs(sum)) {
        const double upper = static_cast<double>(std::clamp(sum, 0.0L, 1.0L));
        return {upper, static_cast<double>(1 - std::clamp(sum, 0.0L, 1.0L))};
    }
    const bool recursion =
        m < inversion_from ||
        static_cast<double>(m) * static_cast<double>(terms + 1) <= recursion_steps_limit;
    const double lower =
        recursion ? fisher_lower_tail_by_recursion(m, g) : fisher_lower_tail_by_inversion(m, g);
    return {1 - lower, lower};
}

} // namespace quilmor
