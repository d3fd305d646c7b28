// The element-wise functions of the current series: reciprocal, exponential, logarithm, cosine,
// sine, arctangent.
#pragma once

#include "transform/transform_result.h"

#include <span>

namespace quilmor {

enum class ElementFunction { reciprocal, exponential, logarithm, cosine, sine, arctangent };

// Each value x replaced by f(x) (angles in radians). Needs a current series (empty `values`
// leave everything unchanged). The reciprocal is refused when some value counts as zero, the
// logarithm when some value counts as not positive (the tests of analysis/statistics.h: not
// greater than 2^-52, so a value that is not a number fails both); the check runs in index
// order and stops at the first failing value.
// exp, cos, sin and atan refuse nothing (an overflowing exponential gives infinity).
// Leaves the difference order as it was.
TransformResult apply_element_function(std::span<const double> values, ElementFunction function);

} // namespace quilmor
