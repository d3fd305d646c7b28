// Sums over long sequences that the correlation and unit-root tests share: lagged products and
// plain sums, added in double a short chunk at a time and the chunks in long double, on several
// threads for a long sequence.
#pragma once

#include "threads/run_parts.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quilmor {

// c[h] = sum over s = 0 .. n - 1 - h of x[s] x[s + h], for h = 0 .. max_lag; a lag of n or more
// gives 0.
std::vector<long double> sum_lagged_products(const double* x, std::size_t n, std::size_t max_lag);

// How many threads a pass over n values takes: one below 2^16 values, at most eight.
std::size_t pass_threads(std::size_t n);

// The terms added in double before their sum goes into the long double total.
inline constexpr std::size_t sum_chunk_length = 2048;

// The sums over i = begin .. end - 1 of each of the Count terms that `terms(i, sums)` adds to
// sums[0 .. Count - 1].
template <std::size_t Count, typename Terms>
std::vector<long double> sum_terms(std::size_t begin, std::size_t end, const Terms& terms)
{
    const std::size_t n = end > begin ? end - begin : 0;
    const std::size_t parts = pass_threads(n);
    std::vector<std::vector<long double>> pieces(parts, std::vector<long double>(Count, 0.0L));
    run_pieces(n, parts, [&](std::size_t part, std::size_t first, std::size_t last) {
        for (std::size_t c = first; c < last; c += sum_chunk_length) {
            double sums[Count] = {};
            const std::size_t stop = std::min(c + sum_chunk_length, last);
            for (std::size_t i = c; i < stop; ++i)
                terms(begin + i, sums);
            for (std::size_t j = 0; j < Count; ++j)
                pieces[part][j] += sums[j];
        }
    });
    std::vector<long double> totals(Count, 0.0L);
    for (const std::vector<long double>& piece : pieces)
        for (std::size_t j = 0; j < Count; ++j)
            totals[j] += piece[j];
    return totals;
}

} // namespace quilmor
