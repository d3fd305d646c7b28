// The element-wise functions of the current series: reciprocal, exponential, logarithm, cosine,
// sine, arctangent.
#pragma once

#include "transform/transform_result.h"

#include <span>

namespace quilmor {

enum class ElementFunction { reciprocal, exponential, logarithm, cosine, sine, arctangent };

// Each value x replaced by f(x) (angles in radians). Needs a current series (empty `values`
// leave everything unchanged). The reciprocal is refused when some |x| <= 2^-52, the logarithm
// when some x <= 2^-52; the check runs in index order and stops at the first failing value.
// exp, cos, sin and atan refuse nothing (an overflowing exponential gives infinity).
// Leaves the difference order as it was.
TransformResult apply_element_function(std::span<const double> values, ElementFunction function);

} // namespace quilmor
