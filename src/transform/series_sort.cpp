// The sort: a bubble sort never moves a value that is not a number (no comparison with it is
// true), so no swap crosses one, and with enough passes every run between two of them ends
// sorted; a stable sort of each run gives the same result at O(n log n).
#include "transform/series_sort.h"

#include "transform/obtain_values.h"

#include <algorithm>
#include <cmath>

namespace quilmor {

void sort_ascending(std::span<double> values)
{
    auto run_begin = values.begin();
    while (run_begin != values.end()) {
        const auto run_end =
            std::find_if(run_begin, values.end(), [](double x) { return std::isnan(x); });
        std::stable_sort(run_begin, run_end);
        run_begin = run_end == values.end() ? run_end : run_end + 1;
    }
}

TransformResult sort_series(std::span<const double> values)
{
    TransformResult result;
    if (values.size() < 2)
        return result;
    if (!obtain_values(result, values.size()))
        return result;
    std::copy(values.begin(), values.end(), result.values.begin());
    sort_ascending(result.values);
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
