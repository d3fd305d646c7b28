// Lagged products and plain sums of long sequences.
#include "timeseries/lag_products.h"

#include "threads/run_parts.h"

#include <algorithm>
#include <cstring>

namespace quilmor {

namespace {

// The lags one sweep over a chunk adds at once, each in an accumulator of its own.
constexpr std::size_t lag_block = 8;

// Two doubles as one value, added and multiplied lane by lane (one SSE2 register).
typedef double Pair __attribute__((vector_size(16)));

// Adds the lagged products of the first factors x[begin .. end - 1] to totals[0 .. max_lag].
void add_lagged_products(const double* x, std::size_t n, std::size_t max_lag, std::size_t begin,
                         std::size_t end, long double* totals)
{
    const std::size_t lags = max_lag + 1;
    for (std::size_t c = begin; c < end; c += sum_chunk_length) {
        const std::size_t stop = std::min(c + sum_chunk_length, end);
        for (std::size_t h0 = 0; h0 < lags; h0 += lag_block) {
            const std::size_t width = std::min(lag_block, lags - h0);
            double sums[lag_block] = {};
            // Every product of the block exists while s + h0 + width - 1 < n.
            const std::size_t whole = n >= h0 + width ? std::clamp(n - h0 - width + 1, c, stop) : c;
            std::size_t s = c;
            if (width == lag_block) {
                // Four pairs of accumulators, kept in registers.
                Pair p0 = {0, 0};
                Pair p1 = {0, 0};
                Pair p2 = {0, 0};
                Pair p3 = {0, 0};
                for (; s < whole; ++s) {
                    const double a = x[s];
                    Pair b[4];
                    std::memcpy(b, x + s + h0, sizeof b);
                    p0 += a * b[0];
                    p1 += a * b[1];
                    p2 += a * b[2];
                    p3 += a * b[3];
                }
                const Pair pairs[] = {p0, p1, p2, p3};
                for (std::size_t j = 0; j < 4; ++j) {
                    sums[2 * j] = pairs[j][0];
                    sums[2 * j + 1] = pairs[j][1];
                }
            } else {
                for (; s < whole; ++s)
                    for (std::size_t j = 0; j < width; ++j)
                        sums[j] += x[s] * x[s + h0 + j];
            }
            for (; s < stop; ++s)
                for (std::size_t j = 0; j < width && s + h0 + j < n; ++j)
                    sums[j] += x[s] * x[s + h0 + j];
            for (std::size_t j = 0; j < width; ++j)
                totals[h0 + j] += sums[j];
        }
    }
}

} // namespace

std::size_t pass_threads(std::size_t n)
{
    return std::clamp<std::size_t>(n >> 16, 1, thread_count(8));
}

std::vector<long double> sum_lagged_products(const double* x, std::size_t n, std::size_t max_lag)
{
    const std::size_t lags = max_lag + 1;
    const std::size_t parts = pass_threads(n * std::min(lags, n + 1) / 16);
    std::vector<std::vector<long double>> pieces(parts, std::vector<long double>(lags, 0.0L));
    run_pieces(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        add_lagged_products(x, n, max_lag, begin, end, pieces[part].data());
    });
    std::vector<long double> totals(lags, 0.0L);
    for (const std::vector<long double>& piece : pieces)
        for (std::size_t h = 0; h < lags; ++h)
            totals[h] += piece[h];
    return totals;
}

} // namespace quilmor
