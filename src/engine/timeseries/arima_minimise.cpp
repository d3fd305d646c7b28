// BFGS on an inverse Hessian approximation, derivatives by central differences.
#include "timeseries/arima_minimise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quilmor {

namespace {

double largest_abs(const std::vector<double>& v)
{
    double m = 0;
    for (double e : v)
        m = std::max(m, std::fabs(e));
    return m;
}

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

std::vector<double> identity(std::size_t n)
{
    std::vector<double> h(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        h[i * n + i] = 1;
    return h;
}

} // namespace

std::vector<double> numeric_gradient(const std::function<double(const std::vector<double>&)>& f,
                                     const std::vector<double>& x)
{
    const double step = std::cbrt(std::numeric_limits<double>::epsilon());
    std::vector<double> g(x.size());
    std::vector<double> probe = x;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double h = step * std::max(1.0, std::fabs(x[i]));
        probe[i] = x[i] + h;
        const double up = f(probe);
        probe[i] = x[i] - h;
        const double down = f(probe);
        probe[i] = x[i];
        g[i] = (up - down) / (2 * h);
    }
    return g;
}

MinimiseResult minimise_bfgs(const std::function<double(const std::vector<double>&)>& f,
                             std::vector<double> x0, double tolerance, int most_iterations)
{
    MinimiseResult r;
    const std::size_t n = x0.size();
    r.x = std::move(x0);
    r.value = f(r.x);
    if (!std::isfinite(r.value))
        return r;
    std::vector<double> g = numeric_gradient(f, r.x);
    r.gradient = largest_abs(g);
    if (!std::isfinite(r.gradient))
        return r;
    std::vector<double> h = identity(n);
    bool fresh = true; // h is the identity: a failed line search ends the search
    std::vector<double> dir(n), trial(n), s(n), y(n), hy(n);
    while (r.iterations < most_iterations) {
        if (r.gradient <= tolerance * std::max(1.0, std::fabs(r.value))) {
            r.converged = true;
            return r;
        }
        ++r.iterations;
        for (std::size_t i = 0; i < n; ++i) {
            double d = 0;
            for (std::size_t j = 0; j < n; ++j)
                d -= h[i * n + j] * g[j];
            dir[i] = d;
        }
        double slope = dot(dir, g);
        if (!(slope < 0)) {
            h = identity(n);
            fresh = true;
            for (std::size_t i = 0; i < n; ++i)
                dir[i] = -g[i];
            slope = dot(dir, g);
        }
        // A first step of at most 1 in the largest coordinate keeps the trial points in range.
        double step = std::min(1.0, 1.0 / std::max(largest_abs(dir), 1e-300));
        if (fresh)
            step = std::min(step, 0.1 / std::max(largest_abs(dir), 1e-300));
        double value = 0;
        bool lowered = false;
        for (int k = 0; k < 60; ++k) {
            for (std::size_t i = 0; i < n; ++i)
                trial[i] = r.x[i] + step * dir[i];
            value = f(trial);
            if (std::isfinite(value) && value <= r.value + 1e-4 * step * slope) {
                lowered = true;
                break;
            }
            step *= 0.5;
        }
        if (!lowered) {
            if (fresh)
                return r; // no step lowers f: the precision of f is reached
            h = identity(n);
            fresh = true;
            continue;
        }
        std::vector<double> g_new = numeric_gradient(f, trial);
        if (!std::isfinite(largest_abs(g_new)))
            return r;
        for (std::size_t i = 0; i < n; ++i) {
            s[i] = trial[i] - r.x[i];
            y[i] = g_new[i] - g[i];
        }
        r.x = trial;
        r.value = value;
        g = std::move(g_new);
        r.gradient = largest_abs(g);
        const double sy = dot(s, y);
        if (sy > 1e-12 * std::sqrt(dot(s, s) * dot(y, y))) {
            if (fresh) {
                // Scale the identity to the curvature seen before the first update.
                const double scale = sy / dot(y, y);
                for (double& e : h)
                    e *= scale;
            }
            for (std::size_t i = 0; i < n; ++i) {
                double v = 0;
                for (std::size_t j = 0; j < n; ++j)
                    v += h[i * n + j] * y[j];
                hy[i] = v;
            }
            const double yhy = dot(y, hy);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    h[i * n + j] +=
                        ((sy + yhy) * s[i] * s[j]) / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
            fresh = false;
        }
    }
    r.converged = r.gradient <= tolerance * std::max(1.0, std::fabs(r.value));
    return r;
}

} // namespace quilmor
