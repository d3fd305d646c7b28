// Operations between series: the combination of two value arrays, and the same read from files.
#include "transform/series_operations.h"

#include "analysis/statistics.h"
#include "files/series_file.h"
#include "transform/obtain_values.h"

#include <algorithm>
#include <climits>
#include <new>

namespace quilmor {

// Combines two series held in memory, or reads both from files first and hands them to the same
// code. combine_series treats append apart, because it keeps all values of both operands, while
// the arithmetic operations share one path cut to the shorter length. combine_series_files does
// the reading, turns an allocation failure there into an outcome, and passes on only operands that
// both hold values.
TransformResult combine_series(std::span<const double> a, std::span<const double> b,
                               SeriesOperation operation)
{
    TransformResult result;
    if (a.empty() || b.empty())
        return result;
    result.difference_order = 0;

    if (operation == SeriesOperation::append) {
        // The check precedes the allocation; a total of exactly INT_MAX is still accepted.
        if (a.size() + b.size() > static_cast<std::size_t>(INT_MAX)) {
            result.outcome = TransformOutcome::out_of_memory;
            return result;
        }
        if (!obtain_values(result, a.size() + b.size()))
            return result;
        std::copy(a.begin(), a.end(), result.values.begin());
        std::copy(b.begin(), b.end(),
                  result.values.begin() + static_cast<std::ptrdiff_t>(a.size()));
        result.outcome = TransformOutcome::changed;
        return result;
    }

    // With 5 and 3 values m is 3, so a zero in the fourth place of a longer divisor cannot cause a
    // refusal.
    const std::size_t m = std::min(a.size(), b.size());
    if (operation == SeriesOperation::quotient) {
        for (std::size_t i = 0; i < m; ++i) {
            if (counts_as_zero(b[i])) {
                result.outcome = TransformOutcome::refused;
                result.refusal = Refusal::division_by_zero_series;
                // A refusal changes nothing, so the order 0 stored above is withdrawn before
                // returning.
                result.difference_order.reset();
                return result;
            }
        }
    }
    if (!obtain_values(result, m))
        return result;
    std::vector<double>& out = result.values;
    switch (operation) {
    case SeriesOperation::sum:
        for (std::size_t i = 0; i < m; ++i)
            out[i] = a[i] + b[i];
        break;
    case SeriesOperation::product:
        for (std::size_t i = 0; i < m; ++i)
            out[i] = a[i] * b[i];
        break;
    case SeriesOperation::difference:
        for (std::size_t i = 0; i < m; ++i)
            out[i] = a[i] - b[i];
        break;
    case SeriesOperation::quotient:
        for (std::size_t i = 0; i < m; ++i)
            out[i] = a[i] / b[i];
        break;
    // Append has returned earlier; the case keeps the switch complete over the enumeration.
    case SeriesOperation::append:
        break;
    }
    result.outcome = TransformOutcome::changed;
    return result;
}

TransformResult combine_series_files(const std::string& selected, const std::string& first,
                                     SeriesOperation operation, SeriesFileWarnings* warnings)
{
    // Each file is counted and read in one pass, so what is combined is what was counted: a
    // file that cannot be read gives no values (and its warning) and leaves everything as it is.
    std::vector<double> a;
    std::vector<double> b;
    try {
        a = load_series_file(selected, warnings).values;
        if (operation == SeriesOperation::append && a.empty())
            return {};
        b = load_series_file(first, warnings).values;
    } catch (const std::bad_alloc&) {
        TransformResult result;
        result.outcome = TransformOutcome::out_of_memory;
        // Matches what combine_series reports when its own storage cannot be obtained.
        result.difference_order = 0;
        return result;
    }
    // For the arithmetic operations both files have been read by now, so both can have left
    // warnings.
    if (a.empty() || b.empty())
        return {};
    return combine_series(a, b, operation);
}

} // namespace quilmor
