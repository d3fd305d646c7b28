// The ascending sort of the current series.
#pragma once

#include "transform/transform_result.h"

#include <span>

namespace quilmor {

// Sorts `values` into ascending order exactly as the bubble sort that swaps neighbours j - 1 and
// j only when value j - 1 is strictly greater: equal values (0 and -0 included) keep their order,
// and a value that is not a number, which compares false both ways, is never moved, so each run
// of numbers between two such values is sorted on its own. O(n log n).
void sort_ascending(std::span<double> values);

// The sort command: the sorted values of a series of n >= 2 values (fewer leave everything
// unchanged). An already ascending series still counts as changed, so the refresh runs. Leaves
// the difference order as it was.
TransformResult sort_series(std::span<const double> values);

} // namespace quilmor
