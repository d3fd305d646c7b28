// First differences and running sums of the current series, and the difference order the
// Workspace keeps between successive differences.
#pragma once

#include "transform/transform_result.h"

#include <cstdint>
#include <span>

namespace quilmor {

// For count >= 2: target[i] = source[i + 1] - source[i] for i = 0 … count - 1 (source holds
// count + 1 values). For count < 2 nothing is written. The caller passes count = n - 1.
void first_differences(const double* source, double* target, int count);

// For count >= 2: target[0] = source[0], target[i] = target[i - 1] + source[i] in index order.
// For count < 2 nothing is written.
void cumulate(const double* source, double* target, int count);

// The first-differences command: n - 1 values for a series of n >= 3 values (fewer leave
// everything unchanged). The new difference order is `difference_order` + 1, the number the
// label "Differenza %u°" shows; when the result cannot be held it is 0 (out of memory).
TransformResult take_first_differences(std::span<const double> values,
                                       std::uint32_t difference_order);

// The cumulation command: the n running sums of a series of n >= 2 values (fewer leave
// everything unchanged). Sets the difference order to 0.
TransformResult take_cumulation(std::span<const double> values);

} // namespace quilmor
