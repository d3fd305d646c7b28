// Element-wise functions, with the zero tests of the reciprocal and the logarithm.
#include "transform/element_functions.h"

#include "analysis/statistics.h"
#include "transform/obtain_values.h"

#include <cmath>

namespace quilmor {

namespace {

// Builds a new series by applying one function to each value, in two phases.
// apply_element_function first scans the input where the function has a forbidden range, and only
// then sizes the result and picks the function. map_values writes by index and does not grow its
// target, so `out` must already hold values.size() entries. The input span is only read.
template <class F> void map_values(std::span<const double> values, std::vector<double>& out, F f)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = f(values[i]);
}

} // namespace

TransformResult apply_element_function(std::span<const double> values, ElementFunction function)
{
    TransformResult result;
    if (values.empty())
        return result;

    // The scan comes before any storage is obtained, so a refusal carries no partial values: for
    // 1, 0, 4 the reciprocal stops at index 1.
    if (function == ElementFunction::reciprocal || function == ElementFunction::logarithm) {
        const bool reciprocal = function == ElementFunction::reciprocal;
        for (double x : values) {
            const bool fails = reciprocal ? counts_as_zero(x) : counts_as_not_positive(x);
            if (fails) {
                result.outcome = TransformOutcome::refused;
                result.refusal =
                    reciprocal ? Refusal::reciprocal_of_zero : Refusal::logarithm_of_not_positive;
                return result;
            }
        }
    }

    // On false, obtain_values has already set the outcome, so the result goes back as it is.
    if (!obtain_values(result, values.size()))
        return result;
    switch (function) {
    case ElementFunction::reciprocal:
        map_values(values, result.values, [](double x) { return 1 / x; });
        break;
    case ElementFunction::exponential:
        map_values(values, result.values, [](double x) { return std::exp(x); });
        break;
    case ElementFunction::logarithm:
        map_values(values, result.values, [](double x) { return std::log(x); });
        break;
    case ElementFunction::cosine:
        map_values(values, result.values, [](double x) { return std::cos(x); });
        break;
    case ElementFunction::sine:
        map_values(values, result.values, [](double x) { return std::sin(x); });
        break;
    case ElementFunction::arctangent:
        map_values(values, result.values, [](double x) { return std::atan(x); });
        break;
    }
    // difference_order is left empty, which tells the caller to keep its own.
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
