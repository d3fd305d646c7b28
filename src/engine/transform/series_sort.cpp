// The sort: a bubble sort never moves a value that is not a number (no comparison with it is
// true), so no swap crosses one, and with enough passes every run between two of them ends
// sorted; a stable sort of each run gives the same result, here in linear time for long runs.
#include "transform/series_sort.h"

#include "transform/obtain_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace quilmor {

namespace {

// The unsigned key that orders doubles as "<" does, 0 and -0 alike (so a stable sort keeps
// their order, as the bubble sort does).
std::uint64_t sort_key(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x);
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Least-significant-digit radix sort on sort_key, 11 bits a pass: stable, linear in the run's
// length. The counts of every digit are taken in one read; a digit that all values share costs
// no pass.
void radix_sort(std::span<double>::iterator begin, std::span<double>::iterator end)
{
    constexpr int digit_bits = 11;
    constexpr int passes = (64 + digit_bits - 1) / digit_bits;
    constexpr std::size_t buckets = std::size_t(1) << digit_bits;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    std::vector<std::size_t> counts;
    std::vector<double> buffer;
    try {
        counts.resize(passes * buckets);
        buffer.resize(n);
    } catch (const std::bad_alloc&) {
        // Without room for the copy, the merge sort that works in place.
        std::stable_sort(begin, end);
        return;
    }
    double* from = &*begin;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = sort_key(from[i]);
        for (int p = 0; p < passes; ++p)
            ++counts[p * buckets + ((key >> (p * digit_bits)) & (buckets - 1))];
    }
    double* to = buffer.data();
    for (int p = 0; p < passes; ++p) {
        const int shift = p * digit_bits;
        std::size_t* count = &counts[p * buckets];
        if (count[(sort_key(from[0]) >> shift) & (buckets - 1)] == n)
            continue;
        std::size_t offset = 0;
        for (std::size_t b = 0; b < buckets; ++b)
            offset += std::exchange(count[b], offset);
        for (std::size_t i = 0; i < n; ++i)
            to[count[(sort_key(from[i]) >> shift) & (buckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != &*begin)
        std::copy(from, from + n, begin);
}

// Sorts a run free of values that are not numbers as a stable sort on "<" would.
void sort_run(std::span<double>::iterator begin, std::span<double>::iterator end)
{
    if (end - begin < 512)
        std::stable_sort(begin, end);
    else
        radix_sort(begin, end);
}

} // namespace

void sort_ascending(std::span<double> values)
{
    auto run_begin = values.begin();
    while (run_begin != values.end()) {
        const auto run_end =
            std::find_if(run_begin, values.end(), [](double x) { return std::isnan(x); });
        sort_run(run_begin, run_end);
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
