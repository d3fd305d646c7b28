// The operators with a constant: add, multiply, subtract, divide, raise to a power, each with a
// number the user types.
#pragma once

#include "transform/transform_result.h"

#include <span>
#include <string_view>

namespace quilmor {

enum class ConstantOperator { add, multiply, subtract, divide, power };

// The prompt caption of an operator ("Numero da sommare?", …, "Esponente?").
const char* constant_operator_caption(ConstantOperator op);

// The number that changes nothing: 0 for add, subtract and divide, 1 for multiply and power.
double no_change_number(ConstantOperator op);

// Each value x replaced by k + x, k * x, x - k, x / k or pow(x, k). Needs a current series
// (empty `values` leave everything unchanged). When k equals the operator's no-change number
// (exact comparison, -0 equals 0) nothing happens, so a division by 0 is never attempted. The
// power is refused when k < 0 and some value is exactly 0 (no tolerance); everything else
// follows pow. Leaves the difference order as it was.
TransformResult apply_constant(std::span<const double> values, ConstantOperator op, double k);

// The command on the prompt's answer: an empty answer (Cancel) changes nothing for every
// operator; any other answer is read with read_real_answer and passed to apply_constant, so
// "abc" multiplies by 0.
TransformResult apply_constant_operator(std::span<const double> values, ConstantOperator op,
                                        std::string_view answer);

} // namespace quilmor
