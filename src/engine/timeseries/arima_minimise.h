// A quasi-Newton minimiser (BFGS with five-point central-difference derivatives and a backtracking
// line search) for the smooth objectives of the model fits.
#pragma once

#include <functional>
#include <vector>

namespace quilmor {

struct MinimiseResult {
    std::vector<double> x;
    double value = 0;
    double gradient = 0; // the largest |derivative| at x, but those held at their bounds
    int iterations = 0;
    bool converged = false; // gradient <= tolerance * max(1, |value|)
};

// Minimises f from x0 within |x_i| <= bounds[i] (coordinates past the end of `bounds` are free);
// f answers NaN or infinity outside its domain and must be defined a little past the bounds. A
// coordinate at its bound where f falls beyond it is held there. Stops when the largest
// derivative of the others is at most tolerance * max(1, |f|), or when no step lowers f any
// more, even with derivatives from differences on finer steps.
MinimiseResult minimise_bfgs(const std::function<double(const std::vector<double>&)>& f,
                             std::vector<double> x0, const std::vector<double>& bounds,
                             double tolerance, int most_iterations);

// Newton steps from `start` on the Hessian of differences of the gradient, damped (Levenberg-
// Marquardt) until each lowers the largest derivative without raising f beyond its rounding
// (1e-12 max(1, |f|)), for an optimum that the search above approaches only slowly (a long flat
// valley) or where what the last steps gain in f is below its rounding, which stops the line
// search; the bounds and the end as minimise_bfgs's.
MinimiseResult polish_newton(const std::function<double(const std::vector<double>&)>& f,
                             MinimiseResult start, const std::vector<double>& bounds,
                             double tolerance, int most_steps);

// The gradient of f at x by the five-point central difference, step h_i = scale eps^(1/5)
// max(1, |x_i|).
std::vector<double> numeric_gradient(const std::function<double(const std::vector<double>&)>& f,
                                     const std::vector<double>& x, double scale);

} // namespace quilmor
