// Smirnov's formula for the laws of the integrated squared Brownian bridges.
#include "timeseries/bridge_laws.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/roots.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace quilmor {

namespace {

using Real = long double;

constexpr Real pi = std::numbers::pi_v<long double>;

// The root of tan z = z between k pi and k pi + pi / 2 (k >= 1), by Newton's method on
// sin z - z cos z, whose derivative is z sin z.
Real tangent_root(int k)
{
    const Real centre = (k + 0.5L) * pi;
    Real z = centre - 1 / centre;
    for (int i = 0; i < 60; ++i) {
        const Real step = (std::sin(z) - z * std::cos(z)) / (z * std::sin(z));
        z -= step;
        if (std::fabs(step) <= 4 * std::numeric_limits<Real>::epsilon() * z)
            break;
    }
    return z;
}

// The k-th interval (k >= 1) between reciprocal eigenvalues on which D is negative.
void interval(BridgeLevel level, int k, Real& a, Real& b)
{
    if (level == BridgeLevel::first) {
        a = (2 * k - 1) * pi;
        b = 2 * k * pi;
        a *= a;
        b *= b;
    } else {
        a = 2 * k * pi;
        b = 2 * tangent_root(k);
        a *= a;
        b *= b;
    }
}

// -D(u), positive inside the intervals; the second level's numerator in the factored form
// 2 sin(y/2) (2 sin(y/2) - y cos(y/2)), y = sqrt u, which keeps its digits near its roots.
Real minus_determinant(BridgeLevel level, Real u)
{
    const Real y = std::sqrt(u);
    if (level == BridgeLevel::first)
        return -std::sin(y) / y;
    const Real half = y / 2;
    const Real s = std::sin(half);
    return -24 * s * (2 * s - y * std::cos(half)) / (u * u);
}

Real interval_integral(BridgeLevel level, Real a, Real b, Real x)
{
    const Real half_width = (b - a) / 2;
    const auto integrand = [&](Real t) -> Real {
        const Real u = a + half_width * (1 - std::cos(t));
        const Real d = minus_determinant(level, u);
        if (!(d > 0))
            return 0;
        return std::exp(-u * x / 2) / u * half_width * std::sin(t) / std::sqrt(d);
    };
    return boost::math::quadrature::gauss_kronrod<Real, 15>::integrate(integrand, Real(0), pi, 15,
                                                                       1e-12L);
}

} // namespace

double bridge_integral_upper_tail(double x, BridgeLevel level)
{
    if (std::isnan(x))
        return x;
    // Below 1e-4 the lower tail is smaller than e^-300.
    if (x <= 1e-4)
        return 1;
    const Real xr = x;
    Real sum = 0;
    for (int k = 1; k <= 100000; ++k) {
        Real a = 0;
        Real b = 0;
        interval(level, k, a, b);
        const Real term = interval_integral(level, a, b, xr);
        sum += k % 2 == 1 ? term : -term;
        // Later terms are smaller still: the exponential falls faster than the rest grows.
        if (a * xr / 2 > 50 && std::fabs(term) <= 1e-18L * std::fabs(sum))
            break;
        if (a * xr / 2 > 12000)
            break;
    }
    const double p = static_cast<double>(sum / pi);
    return p < 0 ? 0 : (p > 1 ? 1 : p);
}

double bridge_integral_quantile(double probability, BridgeLevel level)
{
    if (!(probability > 0 && probability < 1))
        return std::numeric_limits<double>::quiet_NaN();
    double lo = 1e-3;
    double hi = 1;
    while (bridge_integral_upper_tail(hi, level) > probability)
        hi *= 2;
    const auto f = [&](double x) { return bridge_integral_upper_tail(x, level) - probability; };
    std::uintmax_t iterations = 200;
    const auto bracket = boost::math::tools::toms748_solve(
        f, lo, hi, boost::math::tools::eps_tolerance<double>(50), iterations);
    return (bracket.first + bracket.second) / 2;
}

} // namespace quilmor
