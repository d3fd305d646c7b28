// Seasonal-trend decomposition by LOESS (STL): the inner loop of Cleveland, Cleveland, McRae and
// Terpenning (1990), with values that are not numbers weighted zero in every local fit.
#pragma once

#include <cstddef>
#include <optional>

namespace quilmor {

// The smoothing parameters of a decomposition: the windows (numbers of neighbours q), the
// degrees of the local polynomials and the jumps between the points where each fit is
// computed, those in between being interpolated linearly.
struct StlParameters {
    std::size_t period = 0;
    std::size_t seasonal_window = 0;
    std::size_t trend_window = 0;
    std::size_t low_pass_window = 0;
    int seasonal_degree = 0;
    int trend_degree = 1;
    int low_pass_degree = 1;
    std::size_t seasonal_jump = 1;
    std::size_t trend_jump = 1;
    std::size_t low_pass_jump = 1;
    int inner_iterations = 2;
    // The seasonal component is replaced by its mean at each position in the period.
    bool periodic = false;
};

// The recommended parameters for a series of n values and period p >= 2: the seasonal window
// given (odd, at least 7), or 10 n + 1 for a periodic one; the trend window the smallest odd
// integer >= 1.5 p / (1 - 1.5 / seasonal window); the low-pass window the smallest odd integer
// >= p; seasonal degree 0, trend and low-pass degree 1; each jump ceil(window / 10); two inner
// iterations and no robustness iterations.
StlParameters stl_parameters(std::size_t n, std::size_t period,
                             std::optional<std::size_t> seasonal_window);

// The local fit of degree 0 or 1 at position x (an index, or -1 or n just outside) to the values
// v[0 … n-1] at positions 0 … n-1, with q neighbours and tricube weights: the q positions
// nearest x (all n when q > n), lambda the distance of the farthest of them (times q / n when
// q > n), the weight of position i (1 - (|i - x| / lambda)^3)^3 below distance lambda and 0
// beyond; a value that is not a number has weight 0. A line whose weighted spread of positions
// vanishes is taken as a constant. nan when no weight is left.
double loess_fit(const double* v, std::size_t n, std::size_t q, int degree, long long x);

// The local fits at positions 0, jump, 2 jump, … and n - 1, the positions between them linearly
// interpolated, written to out[0 … n-1] (not in place). On `parts` threads.
void loess_smooth(const double* v, std::size_t n, std::size_t q, int degree, std::size_t jump,
                  double* out, std::size_t parts = 1);

// The decomposition of y[0 … n-1] (n >= 2 p) into trend + seasonal + remainder, each n values.
// A value of y that is not a number has weight 0 in every fit: the trend and the seasonal
// component are estimated there too, the remainder is nan there. Where a fit's window holds no
// value at all the components are nan. Throws std::bad_alloc when the working storage (about
// 2 n doubles) cannot be obtained.
void stl_decompose(const double* y, std::size_t n, const StlParameters& parameters, double* trend,
                   double* seasonal, double* remainder);

} // namespace quilmor
