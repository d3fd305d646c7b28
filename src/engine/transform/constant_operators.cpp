// Operators with a constant.
#include "transform/constant_operators.h"

#include "transform/answers.h"
#include "transform/obtain_values.h"

#include <cmath>

namespace quilmor {

// Applies one arithmetic operator with a typed constant to a whole series and gives the new values
// in a TransformResult. An answer passes from apply_constant_operator, which reads the number, to
// apply_constant, which first rules out the cases that change nothing or are refused and only then
// obtains room and computes. The caption is the question shown for each operator; a value outside
// the enumerators gets an empty one.
const char* constant_operator_caption(ConstantOperator op)
{
    switch (op) {
    case ConstantOperator::add:
        return "Numero da sommare?";
    case ConstantOperator::multiply:
        return "Numero da moltiplicare?";
    case ConstantOperator::subtract:
        return "Numero da sottrarre?";
    case ConstantOperator::divide:
        return "Numero per il quale dividere?";
    case ConstantOperator::power:
        return "Esponente?";
    }
    return "";
}

// For divide the 0 is no neutral divisor but the one that must not be used. Dividing by 1 is
// therefore carried out and reported as changed.
double no_change_number(ConstantOperator op)
{
    return op == ConstantOperator::multiply || op == ConstantOperator::power ? 1.0 : 0.0;
}

TransformResult apply_constant(std::span<const double> values, ConstantOperator op, double k)
{
    TransformResult result;
    if (values.empty() || k == no_change_number(op))
        return result;
    // The whole series is checked before room is obtained, so a refusal comes back without
    // computed values. The test also catches -0.
    if (op == ConstantOperator::power && k < 0) {
        for (double x : values) {
            if (x == 0) {
                result.outcome = TransformOutcome::refused;
                result.refusal = Refusal::negative_power_of_zero;
                return result;
            }
        }
    }
    // The loops below write by index, so result.values must have its n elements by now.
    if (!obtain_values(result, values.size()))
        return result;
    std::vector<double>& out = result.values;
    const std::size_t n = values.size();
    switch (op) {
    case ConstantOperator::add:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = k + values[i];
        break;
    case ConstantOperator::multiply:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = k * values[i];
        break;
    case ConstantOperator::subtract:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = values[i] - k;
        break;
    case ConstantOperator::divide:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = values[i] / k;
        break;
    case ConstantOperator::power:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::pow(values[i], k);
        break;
    }
    result.outcome = TransformOutcome::changed;
    return result;
}

TransformResult apply_constant_operator(std::span<const double> values, ConstantOperator op,
                                        std::string_view answer)
{
    // Without this test the empty answer would read as 0, and multiply would turn the whole series
    // to zeros.
    if (answer.empty())
        return {};
    return apply_constant(values, op, read_real_answer(answer));
}

} // namespace quilmor
