// First differences and running sums.
#include "transform/differences.h"

#include "transform/obtain_values.h"

namespace quilmor {

// Computes differences between neighbours and running sums over plain arrays, with two wrappers
// that check the length, obtain room and set the new difference order. Here count is the number of
// differences, so source must hold count + 1 values: 1, 3, 6, 10 with count 3 gives 2, 3, 4.
void first_differences(const double* source, double* target, int count)
{
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i)
        target[i] = source[i + 1] - source[i];
}

// Each sum builds on the one before: 1, 2, 3 gives 1, 3, 6.
void cumulate(const double* source, double* target, int count)
{
    if (count < 2)
        return;
    target[0] = source[0];
    for (int i = 1; i < count; ++i)
        target[i] = target[i - 1] + source[i];
}

TransformResult take_first_differences(std::span<const double> values,
                                       std::uint32_t difference_order)
{
    TransformResult result;
    // Three values are the least that give the two differences first_differences needs to do its
    // work.
    if (values.size() < 3)
        return result;
    if (!obtain_values(result, values.size() - 1)) {
        result.difference_order = 0;
        return result;
    }
    first_differences(values.data(), result.values.data(), static_cast<int>(values.size() - 1));
    result.outcome = TransformOutcome::changed;
    result.difference_order = difference_order + 1;
    return result;
}

TransformResult take_cumulation(std::span<const double> values)
{
    TransformResult result;
    if (values.size() < 2)
        return result;
    // Set before room is obtained, so a failure there also returns order 0.
    result.difference_order = 0;
    if (!obtain_values(result, values.size()))
        return result;
    cumulate(values.data(), result.values.data(), static_cast<int>(values.size()));
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
