// BFGS on an inverse Hessian approximation, derivatives by central differences.
#include "timeseries/arima_minimise.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quilmor {

namespace {

// The largest magnitude in v, and 0 for an empty one, so a caller that divides by it has to put a
// floor under it.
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

// The n by n identity stored row by row, entry (i, j) at i * n + j, the layout all loops over h in
// minimise_bfgs use.
std::vector<double> identity(std::size_t n)
{
    std::vector<double> h(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        h[i * n + i] = 1;
    return h;
}

} // namespace

// Costs four evaluations of f per coordinate and reaches 2h to either side of x without regard to
// bounds. With scale 1, h is about 7.4e-4 for |x_i| <= 1, so f is asked up to 1.5e-3 past a bound.
std::vector<double> numeric_gradient(const std::function<double(const std::vector<double>&)>& f,
                                     const std::vector<double>& x, double scale)
{
    // The five-point stencil: its error is h^4 f^(5) / 30, against a rounding error of about
    // eps |f| / h, so h = eps^(1/5) balances the two where f is smooth on that scale.
    const double step = scale * std::pow(std::numeric_limits<double>::epsilon(), 0.2);
    std::vector<double> g(x.size());
    std::vector<double> probe = x;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double h = step * std::max(1.0, std::fabs(x[i]));
        const auto at = [&](double offset) {
            probe[i] = x[i] + offset;
            return f(probe);
        };
        const double up2 = at(2 * h), up = at(h), down = at(-h), down2 = at(-2 * h);
        // Put back before the next coordinate is probed; otherwise its derivative would be taken
        // at a shifted point.
        probe[i] = x[i];
        // For f = x^2 at x = 1, up - down is 4h and up2 - down2 is 8h, which gives (32h - 8h) /
        // 12h = 2.
        g[i] = (8 * (up - down) - (up2 - down2)) / (12 * h);
    }
    return g;
}

namespace {

// The coordinates held at their bound: there, and f falls beyond it.
std::vector<bool> held_at_bounds(const std::vector<double>& x, const std::vector<double>& g,
                                 const std::vector<double>& bounds)
{
    std::vector<bool> held(x.size(), false);
    // At an upper bound of 3 with g = -2, f still falls outward and g x = -6, so the coordinate is
    // held; with g = 2 it is free to move back in. The product has the same sign at the lower
    // bound, so one test serves both.
    for (std::size_t i = 0; i < x.size() && i < bounds.size(); ++i)
        held[i] = std::fabs(x[i]) >= bounds[i] * (1 - 1e-12) && g[i] * x[i] < 0;
    return held;
}

// The measure both minimisers compare with the tolerance. When all coordinates are held it is 0,
// which counts as converged.
double projected_size(const std::vector<double>& g, const std::vector<bool>& held)
{
    double m = 0;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (!held[i])
            m = std::max(m, std::fabs(g[i]));
    return m;
}

void keep_within(std::vector<double>& x, const std::vector<double>& bounds)
{
    for (std::size_t i = 0; i < x.size() && i < bounds.size(); ++i)
        x[i] = std::clamp(x[i], -bounds[i], bounds[i]);
}

} // namespace

// Each pass tests the gradient, takes dir = -h g over the free coordinates, halves the step until
// f falls enough, then updates h from the move s and the gradient change y. A failed line search
// first resets h to the identity, then refines the differences, and only then gives up, with
// converged false and the last accepted point in r.
MinimiseResult minimise_bfgs(const std::function<double(const std::vector<double>&)>& f,
                             std::vector<double> x0, const std::vector<double>& bounds,
                             double tolerance, int most_iterations)
{
    MinimiseResult r;
    const std::size_t n = x0.size();
    r.x = std::move(x0);
    keep_within(r.x, bounds);
    r.value = f(r.x);
    if (!std::isfinite(r.value))
        return r;
    double scale = 1; // of the differences' step, smaller where f bends sharply
    std::vector<double> g = numeric_gradient(f, r.x, scale);
    std::vector<bool> held = held_at_bounds(r.x, g, bounds);
    r.gradient = projected_size(g, held);
    if (!std::isfinite(r.gradient))
        return r;
    std::vector<double> h = identity(n);
    bool fresh = true; // h is the identity
    std::vector<double> dir(n), trial(n), s(n), y(n), hy(n);
    while (r.iterations < most_iterations) {
        if (r.gradient <= tolerance * std::max(1.0, std::fabs(r.value))) {
            r.converged = true;
            return r;
        }
        // Counted before the step is known to succeed, so resets of h and retries on finer
        // differences use up the limit too and the loop ends.
        ++r.iterations;
        for (std::size_t i = 0; i < n; ++i) {
            double d = 0;
            // Held coordinates drop out as columns here and as rows below, so a derivative that
            // cannot be followed does not steer the others.
            for (std::size_t j = 0; j < n; ++j)
                if (!held[j])
                    d -= h[i * n + j] * g[j];
            dir[i] = held[i] ? 0.0 : d;
        }
        double slope = dot(dir, g);
        // Written as a negation so that a NaN slope also falls back to steepest descent.
        if (!(slope < 0)) {
            h = identity(n);
            fresh = true;
            for (std::size_t i = 0; i < n; ++i)
                dir[i] = held[i] ? 0.0 : -g[i];
            slope = dot(dir, g);
        }
        // A first step of at most 1 in the largest coordinate keeps the trial points in range;
        // along the gradient alone, whose length says nothing of the step, it moves by 0.1.
        const double longest = std::max(largest_abs(dir), 1e-300);
        // With a learnt h, a longest component of 4 gives step 0.25 and one of 0.5 gives the full
        // step 1.
        double step = fresh ? 0.1 / longest : std::min(1.0, 1.0 / longest);
        double value = 0;
        bool lowered = false;
        for (int k = 0; k < 60; ++k) {
            for (std::size_t i = 0; i < n; ++i)
                trial[i] = r.x[i] + step * dir[i];
            keep_within(trial, bounds);
            // The move actually made, after clamping, which can differ from step * dir; the
            // descent test and the update of h both need this one.
            for (std::size_t i = 0; i < n; ++i)
                s[i] = trial[i] - r.x[i];
            value = f(trial);
            // The fall must be at least 1e-4 of what the gradient predicts for s. A move of zero
            // length would pass that test with equality and repeat the same point, hence the last
            // condition.
            if (std::isfinite(value) && value <= r.value + 1e-4 * dot(s, g) && largest_abs(s) > 0) {
                lowered = true;
                break;
            }
            step *= 0.5;
        }
        if (!lowered) {
            if (fresh) {
                // The differences may miss a sharp bend of f: take them on a finer step.
                if (scale < 0.05)
                    return r;
                // The scale goes 1, 0.1, 0.01 and never back up; a failure at 0.01 ends the
                // search.
                scale *= 0.1;
                g = numeric_gradient(f, r.x, scale);
                held = held_at_bounds(r.x, g, bounds);
                r.gradient = projected_size(g, held);
                continue;
            }
            h = identity(n);
            fresh = true;
            continue;
        }
        // Taken while r still holds the old point, because y needs both gradients and a return
        // here must leave x, value and gradient belonging together.
        std::vector<double> g_new = numeric_gradient(f, trial, scale);
        if (!std::isfinite(largest_abs(g_new)))
            return r;
        for (std::size_t i = 0; i < n; ++i)
            y[i] = g_new[i] - g[i];
        r.x = trial;
        r.value = value;
        g = std::move(g_new);
        held = held_at_bounds(r.x, g, bounds);
        r.gradient = projected_size(g, held);
        const double sy = dot(s, y);
        // Positive curvature along s keeps h positive definite. The threshold is relative to the
        // lengths of s and y; below it h stays as it was.
        if (sy > 1e-12 * std::sqrt(dot(s, s) * dot(y, y))) {
            if (fresh) {
                // Scale the identity to the curvature seen before the first update.
                const double c = sy / dot(y, y);
                for (double& e : h)
                    e *= c;
            }
            for (std::size_t i = 0; i < n; ++i) {
                double v = 0;
                for (std::size_t j = 0; j < n; ++j)
                    v += h[i * n + j] * y[j];
                hy[i] = v;
            }
            const double yhy = dot(y, hy);
            // The BFGS update of the inverse Hessian, after which h y = s. In one dimension with h
            // = 1, s = 0.1, y = 0.4 it gives 1 + 1.25 - 2 = 0.25. It can work in place because hy
            // was computed beforehand.
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    h[i * n + j] +=
                        ((sy + yhy) * s[i] * s[j]) / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
            fresh = false;
        }
    }
    // The last permitted step may have reached the tolerance, which the loop no longer tests.
    r.converged = r.gradient <= tolerance * std::max(1.0, std::fabs(r.value));
    return r;
}

MinimiseResult polish_newton(const std::function<double(const std::vector<double>&)>& f,
                             MinimiseResult start, const std::vector<double>& bounds,
                             double tolerance, int most_steps)
{
    MinimiseResult r = std::move(start);
    const std::size_t n = r.x.size();
    if (!std::isfinite(r.value) || n == 0)
        return r;
    // Recomputed at scale 1, since the incoming gradient may come from finer differences and the
    // steps below compare gradients with one another.
    std::vector<double> g = numeric_gradient(f, r.x, 1);
    std::vector<bool> held = held_at_bounds(r.x, g, bounds);
    r.gradient = projected_size(g, held);
    const auto good = [&] { return r.gradient <= tolerance * std::max(1.0, std::fabs(r.value)); };
    for (int step = 0; step < most_steps && !good(); ++step) {
        // The Hessian of the free coordinates from differences of the gradient, made symmetric.
        std::vector<std::size_t> free;
        for (std::size_t i = 0; i < n; ++i)
            if (!held[i])
                free.push_back(i);
        const auto m = static_cast<Eigen::Index>(free.size());
        Eigen::MatrixXd h(m, m);
        std::vector<double> probe = r.x;
        for (Eigen::Index a = 0; a < m; ++a) {
            const std::size_t i = free[std::size_t(a)];
            const double d = 1e-4 * std::max(1.0, std::fabs(r.x[i]));
            probe[i] = r.x[i] + d;
            const std::vector<double> up = numeric_gradient(f, probe, 1);
            probe[i] = r.x[i] - d;
            const std::vector<double> down = numeric_gradient(f, probe, 1);
            probe[i] = r.x[i];
            for (Eigen::Index b = 0; b < m; ++b) {
                const std::size_t j = free[std::size_t(b)];
                h(a, b) = (up[j] - down[j]) / (2 * d);
            }
        }
        if (!h.allFinite() || m == 0)
            return r;
        // eval() builds the sum in a temporary; assigning straight into h while reading its
        // transpose would mix old and new entries.
        h = (0.5 * (h + h.transpose())).eval();
        Eigen::VectorXd gv(m);
        for (Eigen::Index a = 0; a < m; ++a)
            gv(a) = g[free[std::size_t(a)]];
        // Levenberg-Marquardt: the Newton step, damped until it lowers the gradient without
        // raising f beyond its rounding; near the optimum the gradient, not f, still shows the
        // way.
        const double size = std::max(1e-12, h.diagonal().cwiseAbs().maxCoeff());
        bool moved = false;
        // Tries the pure Newton step first, then 1e-10 size and tenfold more each time.
        for (double lambda = 0; lambda < 1e8 * size && !moved;
             lambda = lambda == 0 ? 1e-10 * size : lambda * 10) {
            Eigen::MatrixXd damped = h;
            damped.diagonal().array() += lambda;
            const Eigen::LLT<Eigen::MatrixXd> llt(damped);
            // The factorisation fails when the damped matrix is not positive definite; a larger
            // lambda mends that.
            if (llt.info() != Eigen::Success)
                continue;
            const Eigen::VectorXd sv = llt.solve(-gv);
            std::vector<double> trial = r.x;
            for (Eigen::Index a = 0; a < m; ++a)
                trial[free[std::size_t(a)]] += sv(a);
            keep_within(trial, bounds);
            const double value = f(trial);
            if (!std::isfinite(value) ||
                value > r.value + 1e-12 * std::max(1.0, std::fabs(r.value)))
                continue;
            std::vector<double> g_new = numeric_gradient(f, trial, 1);
            const std::vector<bool> held_new = held_at_bounds(trial, g_new, bounds);
            // Accepted steps strictly lower the gradient, so the small rise allowed in f cannot
            // lead to cycling.
            if (!(projected_size(g_new, held_new) < r.gradient))
                continue;
            r.x = std::move(trial);
            r.value = value;
            g = std::move(g_new);
            held = held_new;
            r.gradient = projected_size(g, held);
            moved = true;
        }
        // A further step would rebuild the same Hessian at the same point and fail alike.
        if (!moved)
            break;
        ++r.iterations;
    }
    r.converged = good();
    return r;
}

} // namespace quilmor
