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
#include <new>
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

// A run's entry while it is sorted: the high bits of its spectrum value's key (relative to the
// run's least key, moved up over the bits all the run's keys share) above its offset
// in the run, in as few bits as the run's length needs (runs hold fewer than 2^30 points, as
// p = n / 2 < 2^30). Entries are distinct and their order is that of (key, offset) wherever the
// high bits of the keys differ; entries whose keys share their high bits are put in full order
// after the sort.
int offset_bits_for(std::size_t count)
{
    return std::max(1, static_cast<int>(std::bit_width(count - 1)));
}

// Sorts entries[0 .. count-1] ascending, given that they ascend in their bytes below
// `first_digit` already: least-significant-digit radix sort in bytes from that one, which is
// stable, so those bytes need no pass. A byte that all entries share costs no pass either.
// `spare` holds count entries of working storage.
void radix_sort(std::uint64_t* entries, std::uint64_t* spare, std::size_t count, int first_digit)
{
    constexpr int digits = 8;
    std::array<std::array<std::size_t, 256>, digits> histograms{};
    for (std::size_t i = 0; i < count; ++i)
        for (int d = first_digit; d < digits; ++d)
            ++histograms[static_cast<std::size_t>(d)][(entries[i] >> (8 * d)) & 0xFF];
    std::uint64_t* from = entries;
    std::uint64_t* to = spare;
    for (int d = first_digit; d < digits; ++d) {
        auto& h = histograms[static_cast<std::size_t>(d)];
        const int shift = 8 * d;
        if (count == 0 || h[(from[0] >> shift) & 0xFF] == count)
            continue;
        std::size_t offset = 0;
        for (std::size_t& c : h) {
            const std::size_t here = c;
            c = offset;
            offset += here;
        }
        for (std::size_t i = 0; i < count; ++i)
            to[h[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
}

// One stretch of the merge of the sorted runs from[begin .. middle - 1] and
// from[middle .. end - 1] into to[begin .. end - 1]: the output's entries first .. last - 1
// (counted from begin).
struct MergeStretch {
    std::size_t begin;
    std::size_t middle;
    std::size_t end;
    std::size_t first;
    std::size_t last;
};

// How many of the merged output's first k entries come from a[0 .. na - 1], the rest from
// b[0 .. nb - 1], as std::merge takes them (a's entry first of two equal ones).
std::size_t entries_from_first(const std::uint64_t* a, std::size_t na, const std::uint64_t* b,
                               std::size_t nb, std::size_t k)
{
    std::size_t low = k > nb ? k - nb : 0;
    std::size_t high = std::min(k, na);
    while (low < high) {
        const std::size_t i = low + (high - low) / 2;
        // Taking i from a is too few when a's next entry goes before b's last one taken.
        if (!(b[k - i - 1] < a[i]))
            low = i + 1;
        else
            high = i;
    }
    return low;
}

void merge_stretch(const std::uint64_t* from, std::uint64_t* to, const MergeStretch& m)
{
    const std::uint64_t* a = from + m.begin;
    const std::uint64_t* b = from + m.middle;
    const std::size_t na = m.middle - m.begin;
    const std::size_t nb = m.end - m.middle;
    const std::size_t i0 = entries_from_first(a, na, b, nb, m.first);
    const std::size_t i1 = entries_from_first(a, na, b, nb, m.last);
    std::merge(a + i0, a + i1, b + (m.first - i0), b + (m.last - i1), to + m.begin + m.first);
}

// Sorts the run of the wave indices first + 1 .. first + count into indices[0 .. count-1], which
// it writes in its last pass only, by the keys of their spectrum values with ties in index
// order: entries radix-sorted in pieces on several threads and merged in pairs, then each group
// of entries whose keys share their high bits sorted by (key, index). That orders every entry
// apart, so the result is the run's stable sort. Takes 16 bytes a point of working storage: two
// buffers of count entries at `lent` when it is given, else storage of its own.
void sort_run(const double* spectrum, int first, int* indices, std::size_t count,
              std::uint64_t* lent)
{
    // Fresh storage, on huge pages, left unset: its pages are first touched by the threads that
    // fill and sort the pieces.
    std::vector<std::uint64_t, UninitialisedAllocator<std::uint64_t>> own;
    if (!lent) {
        reserve_on_huge_pages(own, 2 * count);
        own.resize(2 * count);
    }
    std::uint64_t* const entries = lent ? lent : own.data();
    std::uint64_t* const spare = entries + count;
    const int offset_bits = offset_bits_for(count);
    const std::uint64_t offset_mask = (std::uint64_t(1) << offset_bits) - 1;
    // The keys less the least, moved up over the bits they all share, so that the high bits
    // kept tell as many keys apart as they can.
    const double* values = spectrum + first;
    const unsigned key_pieces = thread_count_for(count);
    std::vector<std::uint64_t> least(key_pieces, ~std::uint64_t(0));
    std::vector<std::uint64_t> most(key_pieces, 0);
    run_pieces(count, key_pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
        std::uint64_t low = ~std::uint64_t(0);
        std::uint64_t high = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint64_t key = order_key(values[i]);
            low = std::min(low, key);
            high = std::max(high, key);
        }
        least[piece] = low;
        most[piece] = high;
    });
    const std::uint64_t base = *std::min_element(least.begin(), least.end());
    const int shift =
        std::min(63, std::countl_zero(*std::max_element(most.begin(), most.end()) - base));
    in_parallel(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            entries[i] = (((order_key(values[i]) - base) << shift) & ~offset_mask) | i;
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
        // A piece's entries are made in offset order: the bytes of the offsets alone need no pass.
        radix_sort(entries + begin, spare + begin, end - begin, offset_bits / 8);
    });
    std::uint64_t* from = entries;
    std::uint64_t* to = spare;
    for (std::size_t width = 1; width < static_cast<std::size_t>(pieces); width *= 2) {
        // The merges of pairs of sorted runs of this round, each cut into stretches of its
        // output of about count / pieces entries, so that every thread merges in every round,
        // the last one too.
        std::vector<MergeStretch> stretches;
        const std::size_t stretch =
            (count + static_cast<std::size_t>(pieces) - 1) / static_cast<std::size_t>(pieces);
        for (std::size_t first_piece = 0; first_piece < static_cast<std::size_t>(pieces);
             first_piece += 2 * width) {
            const std::size_t middle = std::min<std::size_t>(first_piece + width, pieces);
            const std::size_t last = std::min<std::size_t>(first_piece + 2 * width, pieces);
            const std::size_t begin = bounds[first_piece];
            const std::size_t end = bounds[last];
            for (std::size_t k = begin; k < end; k += stretch)
                stretches.push_back(
                    {begin, bounds[middle], end, k - begin, std::min(end, k + stretch) - begin});
        }
        // On as many threads as there are pieces, a few stretches each.
        run_pieces(stretches.size(), static_cast<std::size_t>(pieces),
                   [&](std::size_t, std::size_t first_stretch, std::size_t last_stretch) {
                       for (std::size_t t = first_stretch; t < last_stretch; ++t)
                           merge_stretch(from, to, stretches[t]);
                   });
        std::swap(from, to);
    }
    // The other buffer is done with: in lent storage its pages go back before the indices'
    // pages are written. Storage of its own is freed right after, and what the heap keeps of
    // it is reused without faults by the next sort.
    if (lent)
        give_back_pages(to, count * sizeof(std::uint64_t));
    // Each group of entries with the same high bits, taken whole by the piece its first entry
    // is in, is in index order; sorted by (key, index), it takes its place in the run's order.
    const auto high = [from, offset_bits](std::size_t i) { return from[i] >> offset_bits; };
    const auto index_of = [from, offset_mask, first](std::size_t i) {
        return first + 1 + static_cast<int>(from[i] & offset_mask);
    };
    in_parallel(count, [&](std::size_t begin, std::size_t end) {
        std::size_t i = begin;
        while (i > 0 && i < end && high(i) == high(i - 1))
            ++i;
        while (i < end) {
            indices[i] = index_of(i);
            std::size_t group_end = i + 1;
            while (group_end < count && high(group_end) == high(i)) {
                indices[group_end] = index_of(group_end);
                ++group_end;
            }
            // A group of equal values (ties) is in index order already: only one whose keys
            // differ below the high bits is sorted.
            const auto before = [spectrum](int a, int b) {
                const std::uint64_t ka = order_key(spectrum[a - 1]);
                const std::uint64_t kb = order_key(spectrum[b - 1]);
                return ka < kb || (ka == kb && a < b);
            };
            if (group_end - i > 1 && !std::is_sorted(indices + i, indices + group_end, before))
                std::sort(indices + i, indices + group_end, before);
            i = group_end;
        }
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
void rank_waves(const double* spectrum, int* wave_indices, int point_count, void* room,
                std::size_t room_bytes)
{
    // Each run starts in index order and the sort is stable, so ties keep the lower index in
    // front: exactly the run's stable sort. Every index is written once its run is sorted, not
    // before, so that the indices' pages are first touched in the sort's last pass.
    constexpr std::size_t radix_threshold = 256;
    const auto points = static_cast<std::size_t>(std::max(point_count, 0));
    const std::size_t entries_needed = 2 * points;
    std::uint64_t* lent = nullptr;
    if (room && room_bytes / sizeof(std::uint64_t) >= entries_needed &&
        reinterpret_cast<std::uintptr_t>(room) % alignof(std::uint64_t) == 0)
        lent = ::new (room) std::uint64_t[entries_needed];
    int begin = 0;
    while (begin < point_count) {
        if (std::isnan(spectrum[begin])) {
            wave_indices[begin] = begin + 1;
            ++begin;
            continue;
        }
        int end = begin;
        while (end < point_count && !std::isnan(spectrum[end]))
            ++end;
        int* run = wave_indices + begin;
        const auto count = static_cast<std::size_t>(end - begin);
        if (count >= radix_threshold) {
            sort_run(spectrum, begin, run, count, lent);
        } else {
            for (int i = begin; i < end; ++i)
                wave_indices[i] = i + 1;
            std::stable_sort(run, run + count, [spectrum](int a, int b) {
                return spectrum[a - 1] < spectrum[b - 1];
            });
        }
        begin = end;
    }
}

} // namespace quilmor
