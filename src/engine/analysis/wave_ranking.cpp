// The ranking of the waves by spectral strength: the stable order of each run of numbers
// between non-numbers, radix-sorted on several threads when long.
#include "analysis/spectrum.h"

#include "analysis/parallel_pieces.h"
#include "files/huge_pages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilmor {
namespace {

// Keys whose unsigned order is the order of the numbers, with -0 and +0 equal (the bubble sort
// never swaps them): the sign bit set for positive values, every bit flipped for negative ones.
std::uint64_t order_key(double v)
{
    if (v == 0)
        v = 0.0;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Runs body(0) .. body(tasks - 1), each on a thread of its own but the first, which runs here.
template <class Body> void in_tasks(int tasks, const Body& body)
{
    run_parts(static_cast<std::size_t>(std::max(tasks, 0)),
              [&](std::size_t t) { body(static_cast<int>(t)); });
}

// A spectrum value's key and its wave index; ordered by key, then index.
struct RankEntry {
    std::uint64_t key;
    int index;
};

bool operator<(const RankEntry& a, const RankEntry& b)
{
    return a.key < b.key || (a.key == b.key && a.index < b.index);
}

// Sorts entries[0 .. count-1], which are in ascending index order, by key: least-significant-
// digit radix sort in bytes, which is stable, so equal keys keep their index order. A byte
// that all keys share costs no pass. `spare` holds count entries of working storage.
void radix_sort(RankEntry* entries, RankEntry* spare, std::size_t count)
{
    constexpr int digits = 8;
    std::array<std::array<std::size_t, 256>, digits> histograms{};
    for (std::size_t i = 0; i < count; ++i)
        for (int d = 0; d < digits; ++d)
            ++histograms[static_cast<std::size_t>(d)][(entries[i].key >> (8 * d)) & 0xFF];
    RankEntry* from = entries;
    RankEntry* to = spare;
    for (int d = 0; d < digits; ++d) {
        auto& h = histograms[static_cast<std::size_t>(d)];
        const int shift = 8 * d;
        if (count == 0 || h[(from[0].key >> shift) & 0xFF] == count)
            continue;
        std::size_t offset = 0;
        for (std::size_t& c : h) {
            const std::size_t here = c;
            c = offset;
            offset += here;
        }
        for (std::size_t i = 0; i < count; ++i)
            to[h[(from[i].key >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
}

// Sorts the run indices[0 .. count-1] (ascending wave indices) by the keys of their spectrum
// values with ties in index order: pieces radix-sorted on several threads, then merged in
// pairs. Since (key, index) orders every entry apart, the result is the run's stable sort.
void sort_run(const double* spectrum, int* indices, std::size_t count)
{
    // Fresh storage, on huge pages, left unset: its pages are first touched by the threads that
    // fill and sort the pieces.
    std::vector<RankEntry, UninitialisedAllocator<RankEntry>> entries;
    std::vector<RankEntry, UninitialisedAllocator<RankEntry>> spare;
    reserve_on_huge_pages(entries, count);
    reserve_on_huge_pages(spare, count);
    entries.resize(count);
    spare.resize(count);
    in_parallel(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            entries[i] = {order_key(spectrum[indices[i] - 1]), indices[i]};
    });
    const int pieces = static_cast<int>(thread_count_for(count));
    std::vector<std::size_t> bounds(static_cast<std::size_t>(pieces) + 1);
    for (int t = 0; t <= pieces; ++t)
        bounds[static_cast<std::size_t>(t)] =
            count / static_cast<std::size_t>(pieces) * static_cast<std::size_t>(t) +
            (t == pieces ? count % pieces : 0);
    in_tasks(pieces, [&](int t) {
        const std::size_t begin = bounds[static_cast<std::size_t>(t)];
        const std::size_t end = bounds[static_cast<std::size_t>(t) + 1];
        radix_sort(entries.data() + begin, spare.data() + begin, end - begin);
    });
    RankEntry* from = entries.data();
    RankEntry* to = spare.data();
    for (std::size_t width = 1; width < static_cast<std::size_t>(pieces); width *= 2) {
        const int merges =
            static_cast<int>((static_cast<std::size_t>(pieces) + 2 * width - 1) / (2 * width));
        in_tasks(merges, [&](int m) {
            const std::size_t first = 2 * width * static_cast<std::size_t>(m);
            const std::size_t middle = std::min<std::size_t>(first + width, pieces);
            const std::size_t last = std::min<std::size_t>(first + 2 * width, pieces);
            std::merge(from + bounds[first], from + bounds[middle], from + bounds[middle],
                       from + bounds[last], to + bounds[first]);
        });
        std::swap(from, to);
    }
    in_parallel(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            indices[i] = from[i].index;
    });
}

} // namespace

// The bubble sort swaps neighbours only when the left value is strictly greater, so a
// non-number (every comparison false) never moves and no entry ever crosses it: each run of
// numbers between non-numbers is sorted on its own. Within a run starting at position L, pass s
// bubbles the smallest entry of positions max(L, s - 1) .. end to the front of that range, so
// after pass s at least s - L front positions of the run hold its smallest entries in order;
// after the last pass (s = p - 1), or at a pass without swaps, the whole run is sorted. Swapping
// only strict inversions keeps equal values in their order: the run ends as its stable sort.
void rank_waves(const double* spectrum, int* wave_indices, int point_count)
{
    for (int i = 0; i < point_count; ++i)
        wave_indices[i] = i + 1;
    // Each run starts in index order and the sort is stable, so ties keep the lower index in
    // front: exactly the run's stable sort.
    constexpr std::size_t radix_threshold = 256;
    int begin = 0;
    while (begin < point_count) {
        if (std::isnan(spectrum[begin])) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end < point_count && !std::isnan(spectrum[end]))
            ++end;
        int* run = wave_indices + begin;
        const auto count = static_cast<std::size_t>(end - begin);
        if (count >= radix_threshold)
            sort_run(spectrum, run, count);
        else
            std::stable_sort(run, run + count, [spectrum](int a, int b) {
                return spectrum[a - 1] < spectrum[b - 1];
            });
        begin = end;
    }
}

} // namespace quilmor
