// A quasi-Newton minimiser (BFGS with central-difference derivatives and a backtracking line
// search) for the smooth objectives of the model fits.
#pragma once

#include <functional>
#include <vector>

namespace quilmor {

struct MinimiseResult {
    std::vector<double> x;
    double value = 0;
    double gradient = 0; // the largest |derivative| at x
    int iterations = 0;
    bool converged = false; // gradient <= tolerance * max(1, |value|)
};

// Minimises f from x0; f answers NaN or infinity outside its domain. Stops when the largest
// derivative is at most tolerance * max(1, |f|), or when no step lowers f any more.
MinimiseResult minimise_bfgs(const std::function<double(const std::vector<double>&)>& f,
                             std::vector<double> x0, double tolerance, int most_iterations);

// The central-difference gradient of f at x, step h_i = cbrt(eps) * max(1, |x_i|).
std::vector<double> numeric_gradient(const std::function<double(const std::vector<double>&)>& f,
                                     const std::vector<double>& x);

} // namespace quilmor
