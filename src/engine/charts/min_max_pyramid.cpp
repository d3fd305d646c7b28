// The min/max pyramid and the pixel columns of a range.
#include "charts/min_max_pyramid.h"

#include "charts/chart_settings.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <cmath>

namespace quilmor {

namespace {

// Values whose blocks a thread bounds at least.
constexpr std::size_t values_per_thread = std::size_t{1} << 20;
// Entries of a level whose blocks a thread bounds at least (a level's entries are 24 bytes).
constexpr std::size_t bounds_per_thread = std::size_t{1} << 16;

} // namespace

void MinMaxPyramid::clear()
{
    size_ = 0;
    numbers_only_ = true;
    levels_.clear();
}

void MinMaxPyramid::build(std::span<const double> values)
{
    clear();
    size_ = values.size();
    constexpr std::size_t fan = pyramid_fan_out;
    std::vector<ValueBounds> level((size_ + fan - 1) / fan);
    // The blocks of the values in pieces on threads when they are many: each block's bounds are
    // its own, whichever thread finds them.
    const std::size_t parts = pass_parts(size_, values_per_thread);
    std::vector<char> gaps(parts, 0);
    run_pieces(level.size(), parts, [&](std::size_t part, std::size_t first, std::size_t last) {
        bool gap = false;
        for (std::size_t b = first; b < last; ++b) {
            const std::size_t end = std::min(size_, (b + 1) * fan);
            // Comparisons with a non-number are false, so it never becomes either bound; a block
            // of non-numbers only keeps its bounds the wrong way round and is empty. Infinities
            // are bounds like any other value.
            double lo = INFINITY;
            double hi = -INFINITY;
            for (std::size_t i = b * fan; i < end; ++i) {
                const double v = values[i];
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
                gap |= v != v;
            }
            if (lo <= hi) {
                level[b].minimum = lo;
                level[b].maximum = hi;
                level[b].empty = false;
            }
        }
        gaps[part] = gap;
    });
    numbers_only_ = std::find(gaps.begin(), gaps.end(), 1) == gaps.end();
    levels_.push_back(std::move(level));
    while (levels_.back().size() > fan) {
        const std::vector<ValueBounds>& below = levels_.back();
        std::vector<ValueBounds> above((below.size() + fan - 1) / fan);
        // In pieces on threads too while the level below is long (the first ones are).
        const std::size_t level_parts = pass_parts(below.size(), bounds_per_thread);
        run_pieces(above.size(), level_parts,
                   [&](std::size_t, std::size_t first, std::size_t last) {
                       for (std::size_t b = first; b < last; ++b) {
                           const std::size_t end = std::min(below.size(), (b + 1) * fan);
                           for (std::size_t i = b * fan; i < end; ++i)
                               above[b].take(below[i]);
                       }
                   });
        levels_.push_back(std::move(above));
    }
}

ValueBounds MinMaxPyramid::bounds(std::span<const double> values, std::size_t first,
                                  std::size_t last) const
{
    ValueBounds result;
    last = std::min({last, size_, values.size()});
    if (first >= last)
        return result;
    constexpr std::size_t fan = pyramid_fan_out;
    // The ragged ends on the values themselves, then on each level upwards.
    while (first < last && first % fan != 0)
        result.take(values[first++]);
    while (last > first && last % fan != 0)
        result.take(values[--last]);
    first /= fan;
    last /= fan;
    for (const std::vector<ValueBounds>& level : levels_) {
        if (first >= last)
            break;
        if (last - first <= 2 * fan) {
            for (std::size_t i = first; i < last; ++i)
                result.take(level[i]);
            return result;
        }
        while (first % fan != 0)
            result.take(level[first++]);
        while (last % fan != 0)
            result.take(level[--last]);
        first /= fan;
        last /= fan;
    }
    return result;
}

std::vector<ColumnSpan> column_spans(std::span<const double> values, const MinMaxPyramid& pyramid,
                                     std::size_t first, std::size_t count, int left, int plot_width)
{
    std::vector<ColumnSpan> columns;
    count = std::min(count, values.size() > first ? values.size() - first : 0);
    if (count == 0)
        return columns;
    const double m = static_cast<double>(count);
    const auto x_of = [&](std::size_t i) {
        return to_pixel((static_cast<double>(i) / m) * plot_width + left);
    };
    // The first index at or after `from` whose column is beyond x.
    const auto end_of_column = [&](std::size_t from, int x) {
        // Estimate from the inverse of the rule, then correct by the rule itself.
        double estimate = std::ceil((x + 1 - left) * m / std::max(plot_width, 1));
        std::size_t i = estimate <= static_cast<double>(from)
                            ? from + 1
                            : static_cast<std::size_t>(std::min(estimate, m));
        while (i > from + 1 && x_of(i - 1) > x)
            --i;
        while (i < count && x_of(i) <= x)
            ++i;
        return i;
    };
    columns.reserve(static_cast<std::size_t>(std::max(plot_width, 0)) + 2);
    std::size_t i = 0;
    while (i < count) {
        const int x = x_of(i);
        const std::size_t end = end_of_column(i, x);
        ColumnSpan column;
        column.x = x;
        column.first_index = first + i;
        column.last_index = first + end - 1;
        column.bounds = pyramid.bounds(values, first + i, first + end);
        columns.push_back(column);
        i = end;
    }
    return columns;
}

} // namespace quilmor
