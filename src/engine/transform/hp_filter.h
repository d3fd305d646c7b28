// The Hodrick-Prescott filter: the trend that balances closeness to the series against the
// roughness of its second differences, and the cycle left around it.
#pragma once

#include "transform/transform_result.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace quilmor {

// The lambda the filter's prompt proposes (quarterly data).
inline constexpr char hp_proposed_lambda[] = "1600";

// The trend tau of y[0 … n-1] for lambda >= 0, written to trend[0 … n-1]: the minimiser of
// sum (y_t - tau_t)^2 + lambda * sum (tau_{t-1} - 2 tau_t + tau_{t+1})^2, that is the solution
// of (I + lambda D'D) tau = y with D the (n - 2) x n second-difference matrix. For n < 3 the
// trend is the series itself. The symmetric pentadiagonal matrix is factored as L D L' in long
// double, its rows stored only until they settle to the rows of the infinite matrix (a few
// hundred for lambda = 1600), and the solution is refined with residuals in long double until
// what a correction leaves is below a rounding of the trend: O(n) time, 2 n doubles of working
// storage, a long series solved in pieces on several threads. Every value of y must be finite.
// Throws std::bad_alloc when the working storage cannot be obtained.
void hp_trend(const double* y, std::size_t n, double lambda, double* trend);

enum class HpPart { trend, cycle };

// The filter's commands: the trend, or the cycle y - tau, for the lambda answered (a real number
// read as the transformation prompts read one). An empty answer (cancelled) leaves the series
// unchanged; a negative lambda, or one that is not finite, is refused; so is a series of fewer
// than 3 values and one holding a value that is not finite.
TransformResult take_hp_filter(std::span<const double> values, std::string_view answer,
                               HpPart part);

} // namespace quilmor
